// Node messages of certified checkpoints for the conversion tests: a complete summary with both
// commitment kinds and a two-member next-epoch committee, and a quorum signature made with blst
// over a sample message. Keys come from fixed seeds, so every run sees the same bytes.
#pragma once

#include <blst.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "common/encoding/base58.h"
#include "rpc/proto/veln/checkpoint.h"

namespace veln::rpc::testing {

namespace pv = proto::veln;

inline std::vector<std::uint8_t> Filled(std::size_t size, std::uint8_t byte) {
  return std::vector<std::uint8_t>(size, byte);
}

// The Base58 text of 32 bytes filled with `byte`.
inline std::string DigestText(std::uint8_t byte) { return Base58Encode(Filled(32, byte)); }

inline blst_scalar SecretFromSeed(std::uint8_t seed) {
  std::array<std::uint8_t, 32> ikm{};
  ikm.fill(seed);
  blst_scalar secret;
  blst_keygen(&secret, ikm.data(), ikm.size(), nullptr, 0);
  return secret;
}

// The compressed 96-byte G2 public key of the seed's secret.
inline std::vector<std::uint8_t> BlsKey(std::uint8_t seed) {
  blst_scalar secret = SecretFromSeed(seed);
  blst_p2 point;
  blst_sk_to_pk_in_g2(&point, &secret);
  std::vector<std::uint8_t> out(96);
  blst_p2_compress(out.data(), &point);
  return out;
}

// The compressed 48-byte G1 signature of the seed's secret over `message`.
inline std::vector<std::uint8_t> BlsSign(std::uint8_t seed, const std::string& message) {
  static const char kDst[] = "BLS_SIG_BLS12381G1_XMD:SHA-256_SSWU_RO_NUL_";
  blst_scalar secret = SecretFromSeed(seed);
  blst_p1 hash;
  blst_hash_to_g1(&hash, reinterpret_cast<const std::uint8_t*>(message.data()), message.size(),
                  reinterpret_cast<const std::uint8_t*>(kDst), sizeof(kDst) - 1, nullptr, 0);
  blst_p1 signature;
  blst_sign_pk_in_g2(&signature, &hash, &secret);
  std::vector<std::uint8_t> out(48);
  blst_p1_compress(out.data(), &signature);
  return out;
}

inline pv::ValidatorCommitteeMember Member(std::uint8_t seed, std::uint64_t weight) {
  pv::ValidatorCommitteeMember member;
  member.authority_key = BlsKey(seed);
  member.weight = weight;
  pv::ValidatorNetworkMetadata metadata;
  metadata.consensus_address = "/ip4/127.0.0.1/tcp/" + std::to_string(8000 + seed);
  metadata.hostname = "validator-" + std::to_string(seed);
  metadata.protocol_key = Filled(32, static_cast<std::uint8_t>(0x10 + seed));
  metadata.network_key = Filled(32, static_cast<std::uint8_t>(0x20 + seed));
  member.network_metadata = metadata;
  return member;
}

inline pv::CheckpointCommitment Commitment(std::int32_t kind, std::uint8_t byte) {
  pv::CheckpointCommitment commitment;
  commitment.kind = kind;
  commitment.digest = DigestText(byte);
  return commitment;
}

// Epoch 8's committee: seeds 1 and 2 with 6000 and 4000 votes.
inline pv::ValidatorCommittee Committee() {
  pv::ValidatorCommittee committee;
  committee.epoch = 8;
  committee.members = {Member(1, 6000), Member(2, 4000)};
  return committee;
}

inline pv::EndOfEpochData EndOfEpoch() {
  pv::EndOfEpochData data;
  data.next_epoch_validator_committee = Committee();
  data.next_epoch_protocol_version = 5;
  data.epoch_commitments = {Commitment(2, 0x07)};
  return data;
}

// Every field set; timestamp 1700000000 s and 123456789 ns, which is 1700000000123 ms.
inline pv::CheckpointSummary Summary() {
  pv::CheckpointSummary summary;
  summary.digest = "not read";
  summary.epoch = 7;
  summary.sequence_number = 4000;
  summary.total_network_transactions = 123456;
  summary.content_digest = DigestText(0x01);
  summary.previous_digest = DigestText(0x02);
  pv::TransactionFee fees;
  fees.base_fee = 10;
  fees.operation_fee = 20;
  fees.value_fee = 30;
  fees.total_fee = 60;
  summary.epoch_rolling_transaction_fees = fees;
  summary.timestamp = proto::Timestamp{1700000000, 123456789};
  summary.commitments = {Commitment(1, 0x03), Commitment(2, 0x04)};
  summary.end_of_epoch_data = EndOfEpoch();
  return summary;
}

inline pv::ValidatorAggregatedSignature Signature() {
  pv::ValidatorAggregatedSignature signature;
  signature.epoch = 7;
  signature.signature = BlsSign(1, "checkpoint 4000");
  signature.bitmap = {3, 1, 3};
  return signature;
}

// The display text of a missing field's error, and of an invalid one's.
inline std::string Missing(const std::string& field) {
  return "error converting from protobuf: field: " + field + " reason: FIELD_MISSING";
}
inline std::string Invalid(const std::string& field, const std::string& description) {
  return "error converting from protobuf: field: " + field +
         " reason: FIELD_INVALID description: " + description;
}

inline const std::string kBadDigest = "Unable to parse Digest (must be Base58 string of length 32)";
inline const std::string kOutOfRange = "out of range integral type conversion attempted";
inline const std::string kInvalidValue = "Invalid value was given to the function";

}  // namespace veln::rpc::testing
