// Committees and validator keys: Committee::New's rules, BLS12-381 key validation and the Python
// and debug forms of a committee.
#include <blst.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "common/encoding/base64.h"
#include "common/encoding/hex.h"
#include "types/committee/committee.h"
#include "types/committee/peer_id.h"
#include "types/debug/write.h"
#include "types/form/write.h"

namespace veln::types {
namespace {

// The compressed generators of G2 and G1: valid keys and signatures that need no library to make.
const char kG2Generator[] =
    "93e02b6052719f607dacd3a088274f65596bd0d09920b61ab5da61bbdc7f5049334cf11213945d57e5ac7d055d042b7e"
    "024aa2b2f08f0a91260805272dc51051c6e47ad4fa403b02b4510b647ae3d1770bac0326a805bbefd48056c8c121bdb8";
// 96 hex digits, so 48 bytes: signatures are compressed G1 points, while public keys are
// compressed G2 points of 96 bytes.
const char kG1Generator[] =
    "97f1d3a73197d7942695638c4fa9ac0fc3688c4f9774b905a14e3a3f171bac586c55e83ff97a1aeffb3af00adb22c6bb";

// The decoded result is dereferenced without a check, so pass only well-formed hex constants.
std::vector<std::uint8_t> Bytes(const std::string& hex) { return *HexDecode(hex); }

// A valid public key made from a seed byte.
BlsPublicKey::Bytes KeyFromSeed(std::uint8_t seed) {
  // blst_keygen needs at least 32 bytes of key material, so the seed byte is repeated 32 times.
  // The derivation has no random input: equal seeds give equal keys and different seeds give the
  // distinct keys the committee tests rely on.
  std::array<std::uint8_t, 32> ikm{};
  ikm.fill(seed);
  blst_scalar secret;
  blst_keygen(&secret, ikm.data(), ikm.size(), nullptr, 0);
  blst_p2 point;
  blst_sk_to_pk_in_g2(&point, &secret);
  blst_p2_affine affine;
  // The compressing call below takes affine coordinates, so the projective point is converted
  // first.
  blst_p2_to_affine(&affine, &point);
  BlsPublicKey::Bytes out{};
  blst_p2_affine_compress(out.data(), &affine);
  return out;
}

TEST(BlsKeys, ParsingValidatesThePoint) {
  EXPECT_TRUE(BlsPublicKey::from_bytes(Bytes(kG2Generator)).ok());
  EXPECT_TRUE(BlsSignature::from_bytes(Bytes(kG1Generator)).ok());

  const std::string invalid = "Invalid value was given to the function";
  std::vector<std::vector<std::uint8_t>> bad_keys;
  // Start from a valid key and change only the lowest bit of the x coordinate: the last byte goes
  // from b8 to b9, while the flag bits in byte 0 stay valid.
  auto flipped = Bytes(kG2Generator);
  flipped[95] ^= 1;  // almost surely no longer on the curve
  bad_keys.push_back(flipped);
  std::vector<std::uint8_t> infinity(96, 0);
  // 0xc0 sets the compression and infinity flags, which makes this a well-formed encoding of the
  // identity point. It must be refused as a key even though it can be decoded.
  infinity[0] = 0xc0;
  bad_keys.push_back(infinity);
  bad_keys.push_back(std::vector<std::uint8_t>(96, 0));     // compression flag missing
  bad_keys.push_back(std::vector<std::uint8_t>(96, 0xff));  // not a field element
  bad_keys.push_back(Bytes(kG1Generator));                  // wrong length
  for (const auto& key : bad_keys) {
    auto parsed = BlsPublicKey::from_bytes(key);
    // Stops the test before error() is read from a result that holds a key; the hex tells which
    // entry was wrongly accepted.
    ASSERT_FALSE(parsed.ok()) << HexEncode(key);
    EXPECT_EQ(parsed.error().message(), invalid);
  }
  // The identity is refused for signatures too, here in the 48-byte G1 size.
  std::vector<std::uint8_t> signature_infinity(48, 0);
  signature_infinity[0] = 0xc0;
  EXPECT_FALSE(BlsSignature::from_bytes(signature_infinity).ok());
}

// A compressed G2 encoding that decompresses to a curve point outside the prime-order subgroup:
// the twist's cofactor is so large that small x coordinates on the curve are never in G2.
std::vector<std::uint8_t> PointOutsideG2() {
  // Tries x = 1 to 255; the loop ends when the 8-bit counter wraps to 0.
  for (std::uint8_t x = 1; x != 0; ++x) {
    std::vector<std::uint8_t> bytes(96, 0);
    // Only the compression flag is set, so the remaining bits are the x coordinate, with the small
    // value in its last byte.
    bytes[0] = 0x80;
    bytes[95] = x;
    blst_p2_affine point;
    // Uncompressing proves only that the point is on the curve; membership of the subgroup is a
    // separate test, and the wanted point passes the first and fails the second.
    if (blst_p2_uncompress(&point, bytes.data()) == BLST_SUCCESS && !blst_p2_affine_in_g2(&point)) {
      return bytes;
    }
  }
  // An empty result means no candidate was found; the caller checks the size before it copies the
  // bytes.
  return {};
}

TEST(BlsKeys, RefusesACurvePointOutsideTheSubgroup) {
  auto bytes = PointOutsideG2();
  ASSERT_EQ(bytes.size(), 96u) << "no such point among the small x coordinates";
  auto parsed = BlsPublicKey::from_bytes(bytes);
  ASSERT_FALSE(parsed.ok());
  EXPECT_EQ(parsed.error().message(), "Invalid value was given to the function");
  BlsPublicKey::Bytes key{};
  std::copy(bytes.begin(), bytes.end(), key.begin());
  // The single member holds all 10000 votes, so the voting power rules are met and the refusal has
  // to come from the key.
  EXPECT_FALSE(Committee::New(1, {{AuthorityPublicKeyBytes(key), 10000}}, {}).ok());
}

// The key must be a valid G2 point because the parse result is dereferenced. The protocol and
// network keys get different values, 1 and 2, so that swapping them would show in the expected
// texts.
Authority SampleAuthority(const BlsPublicKey::Bytes& key, std::uint64_t stake) {
  Authority member;
  member.stake = stake;
  member.address = *Multiaddr::from_str("/ip4/127.0.0.1/tcp/8080");
  member.hostname = "validator-0";
  member.protocol_key = ProtocolPublicKey(ProtocolPublicKey::Bytes{1});
  member.network_key = NetworkPublicKey(NetworkPublicKey::Bytes{2});
  member.authority_key = *BlsPublicKey::from_bytes(key);
  return member;
}

struct CommitteeCase {
  std::vector<std::uint64_t> powers;
  std::string error;  // empty: built
};

// The error texts fix the order of the checks. Powers {0, 0} also fail to add up to 10000, yet the
// all-zero message is expected, so that check must come before the sum. A member with zero power
// is allowed as long as the total is right.
TEST(Committee, NewChecksTheVotingRightsInOrder) {
  const CommitteeCase cases[] = {
      {{10000}, ""},
      {{10000, 0}, ""},
      {{5000, 5000}, ""},
      {{9999}, "committee voting powers do not add up to 10000"},
      {{5000, 4999}, "committee voting powers do not add up to 10000"},
      {{}, "committee has no voting rights"},
      {{0, 0}, "every voting power in the committee is zero"},
      // Powers that wrap a 64-bit sum around to exactly 10000 are refused.
      {{0xffffffffffffffffull, 10001}, "committee voting powers do not add up to 10000"},
  };
  // In the wrapping case, 2^64 - 1 plus 10001 is 2^64 + 10000, which a plain 64-bit sum would
  // reduce to 10000 and accept.
  for (const auto& c : cases) {
    std::map<AuthorityPublicKeyBytes, std::uint64_t> rights;
    for (std::size_t i = 0; i < c.powers.size(); ++i) {
      // Each power needs its own seed: with a shared key the map would keep one entry, and {5000,
      // 5000} would become a single member with 5000 votes.
      rights[AuthorityPublicKeyBytes(KeyFromSeed(static_cast<std::uint8_t>(i + 1)))] = c.powers[i];
    }
    auto committee = Committee::New(3, rights, {});
    if (c.error.empty()) {
      // The streamed message is evaluated only when the expectation fails, so error() is not
      // called on a built committee.
      EXPECT_TRUE(committee.ok()) << committee.error().message();
    } else {
      ASSERT_FALSE(committee.ok());
      EXPECT_EQ(committee.error().message(), c.error);
    }
  }
}

// AuthorityPublicKeyBytes can carry bytes that are no curve point, so Committee::New has to
// validate them itself, and it reports its own text instead of the parser's.
TEST(Committee, RefusesAKeyThatIsNotAPoint) {
  auto bad = Bytes(kG2Generator);
  bad[95] ^= 1;
  BlsPublicKey::Bytes key{};
  std::copy(bad.begin(), bad.end(), key.begin());
  auto committee = Committee::New(1, {{AuthorityPublicKeyBytes(key), 10000}}, {});
  ASSERT_FALSE(committee.ok());
  EXPECT_EQ(committee.error().message(),
            "committee authority key is not a valid BLS12-381 public key");
}

TEST(Committee, IndexMapFollowsKeyOrder) {
  auto a = AuthorityPublicKeyBytes(KeyFromSeed(1));
  auto b = AuthorityPublicKeyBytes(KeyFromSeed(2));
  // std::minmax returns references to its arguments, so a and b must be named variables that
  // outlive low and high.
  auto [low, high] = std::minmax(a, b);
  // The higher key is listed first to show that positions come from key order, not from the order
  // given here. The member without votes still takes a position.
  auto committee = Committee::New(1, {{high, 0}, {low, 10000}}, {});
  ASSERT_TRUE(committee.ok());
  EXPECT_EQ(committee->index_map().at(low), 0u);
  EXPECT_EQ(committee->index_map().at(high), 1u);
  EXPECT_EQ(committee->voting_rights().front().first, low);
}

TEST(Committee, PythonAndDebugForms) {
  auto raw = Bytes(kG2Generator);
  BlsPublicKey::Bytes key{};
  std::copy(raw.begin(), raw.end(), key.begin());
  AuthorityPublicKeyBytes name(key);
  auto committee = Committee::New(7, {{name, 10000}}, {{name, SampleAuthority(key, 10000)}});
  ASSERT_TRUE(committee.ok());

  const std::string b64 = Base64Encode(key);
  // 96 bytes are 32 groups of three, giving 128 Base64 characters with no padding.
  ASSERT_EQ(b64.size(), 128u);
  const std::string one_b64 = Base64Encode(ProtocolPublicKey::Bytes{1});
  const std::string two_b64 = Base64Encode(NetworkPublicKey::Bytes{2});
  EXPECT_EQ(form::ToText(*committee),
            "{'epoch': 7, 'voting_rights': [('" + b64 + "', 10000)], 'expanded_keys': {'" + b64 +
                "': '" + b64 + "'}, 'index_map': {'" + b64 + "': 0}, 'authorities': {'" + b64 +
                "': {'stake': 10000, 'address': '/ip4/127.0.0.1/tcp/8080', 'hostname': "
                "'validator-0', 'protocol_key': '" + one_b64 + "', 'network_key': '" + two_b64 +
                "', 'authority_key': '" + b64 + "'}}}");
  // The debug form writes a key name as k# and hex but a parsed key as Base64, so one
  // expanded_keys entry shows both. The Python form above uses Base64 for both.
  const std::string k = "k#" + std::string(kG2Generator);
  EXPECT_EQ(debug::ToString(*committee),
            "Committee { epoch: 7, voting_rights: [(" + k + ", 10000)], expanded_keys: {" + k +
                ": " + b64 + "}, index_map: {" + k + ": 0}, authorities: {" + k +
                ": Authority { stake: 10000, address: Multiaddr(/ip4/127.0.0.1/tcp/8080), "
                "hostname: \"validator-0\", protocol_key: ProtocolPublicKey(" + one_b64 +
                "), network_key: NetworkPublicKey(" + two_b64 + "), authority_key: " + b64 +
                " }} }");
}

// The precision counts bytes, not hex digits: 2 gives the first two bytes, ab and 00, as four
// digits. The full text is 2 + 60 + 2 = 64 digits.
TEST(PeerId, TextDebugAndPrecision) {
  Bytes32 bytes{};
  bytes[0] = 0xab;
  bytes[31] = 0x01;
  PeerId peer(bytes);
  const std::string hex = "ab" + std::string(60, '0') + "01";
  EXPECT_EQ(peer.to_string(), hex);
  EXPECT_EQ(peer.to_string(2), "ab00");
  EXPECT_EQ(debug::ToString(peer), "PeerId(" + hex + ")");
  EXPECT_EQ(form::ToText(peer), "'" + hex + "'");
}

}  // namespace
}  // namespace veln::types
