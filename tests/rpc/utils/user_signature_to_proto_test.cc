// UserSignature and Object messages from domain values, read back by libprotobuf.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "rpc/utils/into_messages/merge.h"
#include "tests/rpc/utils/through_libprotobuf.h"
#include "tests/types/sample_transactions.h"
#include "veln_rpc.pb.h"

namespace veln::rpc::utils {
namespace {

using testing::BytesLiteral;
using testing::ExpectWireEquals;
using testing::HexOf32;
using testing::Quoted;

template <std::size_t N>
std::array<std::uint8_t, N> Filled(std::uint8_t byte) {
  std::array<std::uint8_t, N> bytes;
  bytes.fill(byte);
  return bytes;
}

types::GenericSignature Single() {
  return types::GenericSignature(types::Signature::from_parts(Filled<64>(0x11), Filled<32>(0x22)));
}

// Members 0 and 2 of three signed: bitmap 0b101, threshold 2.
types::MultiSig TwoOfThree() {
  // There is one entry in sigs per set bit, in committee order, and not one per member: 0x31
  // belongs to key 0x41 and 0x33 to key 0x43, while key 0x42 has none. The signers' weights add up
  // to 1 + 255 = 256, which is over the threshold but no longer fits in 8 bits.
  types::MultiSig multisig;
  multisig.sigs = {types::CompressedSignature::ed25519(Filled<64>(0x31)),
                   types::CompressedSignature::ed25519(Filled<64>(0x33))};
  multisig.bitmap = 0b101;
  multisig.multisig_public_key.pk_map = {{types::PublicKey::ed25519(Filled<32>(0x41)), 1},
                                         {types::PublicKey::ed25519(Filled<32>(0x42)), 1},
                                         {types::PublicKey::ed25519(Filled<32>(0x43)), 255}};
  multisig.multisig_public_key.threshold = 2;
  return multisig;
}

std::string MemberText(std::uint8_t key, int weight) {
  return "members { public_key { scheme: 0 public_key: " + BytesLiteral(key, 32) +
         " } weight: " + std::to_string(weight) + " }";
}

const std::string kSimpleText = "simple { scheme: 0 signature: " + BytesLiteral(0x11, 64) +
                                " public_key: " + BytesLiteral(0x22, 32) + " }";

// The bitmap 5 is 0b101 in decimal. The committee lists all three members, even the one that did
// not sign, because the bits count positions in this list.
const std::string kMultisigText =
    "multisig { signatures { scheme: 0 signature: " + BytesLiteral(0x31, 64) +
    " } "
    "signatures { scheme: 0 signature: " +
    BytesLiteral(0x33, 64) +
    " } bitmap: 5 "
    "committee { " +
    MemberText(0x41, 1) + " " + MemberText(0x42, 1) + " " + MemberText(0x43, 255) +
    " threshold: 2 } }";

TEST(UserSignatureToProto, SingleSignature) {
  ExpectWireEquals<::veln::rpc::UserSignature>(ToUserSignatureMessage(Single()),
                                               "scheme: 0 " + kSimpleText);
}

// The outer scheme 2 marks the multisig as a whole; the signatures and keys inside keep their own
// scheme 0.
TEST(UserSignatureToProto, Multisig) {
  ExpectWireEquals<::veln::rpc::UserSignature>(
      ToUserSignatureMessage(types::GenericSignature(TwoOfThree())), "scheme: 2 " + kMultisigText);
}

// A multisig read from its byte form converts the same way as the one it was written from.
TEST(UserSignatureToProto, DecodedMultisig) {
  // Only the bytes are handed over, so from_bytes has to find out from them that this is a
  // multisig, and the signature order, bitmap and weights have to survive the round trip.
  const types::MultiSig multisig = TwoOfThree();
  const auto decoded = types::GenericSignature::from_bytes(multisig.as_bytes());
  ASSERT_TRUE(decoded.ok());
  ExpectWireEquals<::veln::rpc::UserSignature>(ToUserSignatureMessage(*decoded),
                                               "scheme: 2 " + kMultisigText);
}

// Selecting scheme alone leaves a mixed message on purpose: scheme 2 from the multisig next to the
// simple signature that was there before. The merge treats each field by itself and does not clear
// the oneof as a side effect.
TEST(UserSignatureMerge, WritesOnlyTheSelectedFields) {
  FieldMaskTree scheme_only;
  scheme_only.root.children["scheme"];
  proto::veln::UserSignature message = ToUserSignatureMessage(Single());
  Merge<types::GenericSignature>::merge(message, types::GenericSignature(TwoOfThree()),
                                        scheme_only);
  EXPECT_EQ(message.scheme, 2);
  EXPECT_TRUE(std::holds_alternative<proto::veln::SimpleSignature>(message.signature));

  // The member of the other kind of signature is not written, whatever the tree holds for it.
  FieldMaskTree multisig_only;
  multisig_only.root.children["multisig"];
  proto::veln::UserSignature untouched;
  // The source is a single signature, so the selected multisig member has nothing to take. The
  // scheme is not selected either, and the message stays at its defaults.
  Merge<types::GenericSignature>::merge(untouched, Single(), multisig_only);
  EXPECT_EQ(untouched, proto::veln::UserSignature{});

  // A written member replaces the one the oneof held.
  Merge<types::GenericSignature>::merge(message, types::GenericSignature(TwoOfThree()),
                                        FieldMaskTree::new_wildcard());
  EXPECT_EQ(message, ToUserSignatureMessage(types::GenericSignature(TwoOfThree())));
}

// The object is created with an ID and no further contents. The ID goes out as object_id and is
// not repeated in contents, which is sent as an empty value.
TEST(ObjectToProto, OnlyTheIdBytes) {
  const types::Object object = types::Object::create(
      types::ObjectData::new_with_id(types::testing::Id(0x07), types::SystemStateType{},
                                     types::Version{0}, {}),
      types::AddressOwner{types::testing::Address(0x08)},
      types::TransactionDigest(Filled<32>(0x09)));
  ExpectWireEquals<::veln::rpc::Object>(
      ToObjectMessage(object),
      "object_id: " + Quoted(HexOf32(0x07)) +
          " version: 0 digest: " + Quoted(object->digest().to_base58()) +
          " owner { kind: 1 address: " + Quoted(HexOf32(0x08)) +
          " } object_type: \"SystemState\" contents: \"\"" +
          " previous_transaction: " + Quoted(types::Digest(Filled<32>(0x09)).to_base58()));
}

// The owner is replaced as a whole, not field by field: a shared owner has no address, so "old"
// must be gone. The message's version stays 99 although the object has version 1; the 6 belongs to
// the owner.
TEST(ObjectMerge, ReplacesTheOwnerOnly) {
  const types::Object object =
      types::Object::create(types::ObjectData::new_with_id(
                                types::testing::Id(0x07), types::CoinType{}, types::Version{1}, {}),
                            types::SharedOwner{types::Version{6}}, types::TransactionDigest());
  FieldMaskTree owner_only;
  owner_only.root.children["owner"];
  proto::veln::Object message{
      .version = 99, .owner = proto::veln::Owner{.kind = 1, .address = "old", .version = 1}};
  Merge<types::Object>::merge(message, object, owner_only);
  EXPECT_EQ(message, (proto::veln::Object{.version = 99,
                                          .owner = proto::veln::Owner{.kind = 2, .version = 6}}));
}

}  // namespace
}  // namespace veln::rpc::utils
