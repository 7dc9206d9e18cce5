/*
 * Builds fixed transactions from a tag number, so that tests can compare encodings, digests and
 * signatures with known results. SampleTransaction asks SampleKind for the kind, which makes tags
 * 0 to 2 itself and passes the rest to UserKind, and then adds the same sender and gas coin to it.
 * IDs, addresses and digests are one byte repeated to fill 32, which makes them easy to find in a
 * hex dump. Nothing here is random or kept between calls, so a tag gives the same value each time.
 */
#include "tests/types/sample_transactions.h"

#include "common/encoding/hex.h"

namespace veln::types::testing {
namespace {

Bytes32 Filled(std::uint8_t byte) {
  Bytes32 bytes;
  bytes.fill(byte);
  return bytes;
}

// D is a digest, commitment or key type that can be built from 32 bytes; the caller has to name
// it, as it cannot be deduced from the argument.
template <class D>
D Named(std::uint8_t byte) {
  return D(Filled(byte));
}

std::vector<std::uint8_t> Repeated(std::uint8_t byte, std::size_t count) {
  return std::vector<std::uint8_t>(count, byte);
}

std::vector<std::uint8_t> Text(std::string_view text) {
  return std::vector<std::uint8_t>(text.begin(), text.end());
}

std::vector<std::uint8_t> Le64(std::uint64_t value) {
  std::vector<std::uint8_t> bytes;
  // Storing into a byte keeps the low eight bits of each shift, so 1000, which is 0x3e8, gives e8
  // 03 and six zeros.
  for (int i = 0; i < 8; ++i) bytes.push_back(value >> (8 * i));
  return bytes;
}

// The three objects differ in data type and in owner, so the genesis kind covers an address owner,
// a shared owner and an immutable one, and also empty contents.
TransactionKind Genesis() {
  GenesisTransaction genesis;
  genesis.objects = {
      Object::create(ObjectData::new_with_id(Id(0x0A), CoinType{}, Version{3}, Le64(1000)),
                     AddressOwner{Address(0x0B)}, Named<TransactionDigest>(0x0C)),
      Object::create(ObjectData::new_with_id(Id(0x0D), StakedVelnType{}, Version{4}, {}),
                     SharedOwner{Version{2}}, Named<TransactionDigest>(0x0E)),
      Object::create(ObjectData::new_with_id(Id(0x0F), TargetType{}, Version{5}, Text("xy")),
                     ImmutableOwner{}, Named<TransactionDigest>(0x10))};
  return kind::Genesis{genesis};
}

TransactionKind UserKind(std::size_t tag) {
  switch (tag) {
    case 3:
      return kind::AddValidator{{Repeated(1, 96), Repeated(2, 32), Repeated(3, 32),
                                 Repeated(4, 48), Text("/ip4/1.2.3.4/tcp/80"), Text("p2p"),
                                 Text("primary"), Text("proxy")}};
    case 4: return kind::RemoveValidator{{Repeated(9, 48)}};
    case 5: return kind::ReportValidator{Address(0x31)};
    case 6: return kind::UndoReportValidator{Address(0x32)};
    case 7: {
      // The fields cover an optional that is filled, one that is present but empty, and those left
      // unset.
      UpdateValidatorMetadataArgs args;
      args.next_epoch_network_address = Text("net");
      args.next_epoch_proxy_address = std::vector<std::uint8_t>{};
      args.next_epoch_proof_of_possession = Repeated(5, 48);
      return kind::UpdateValidatorMetadata{args};
    }
    case 8: return kind::SetCommissionRate{250};
    case 9: return kind::TransferCoin{Ref(0x11, 5, 0x22), 500'000'000, Address(0x33)};
    case 10:
      return kind::PayCoins{{Ref(0x41, 1, 0x42), Ref(0x43, 2, 0x44)},
                            std::vector<std::uint64_t>{1, 2},
                            {Address(0x45), Address(0x46)}};
    case 11: return kind::TransferObjects{{Ref(0x47, 3, 0x48)}, Address(0x49)};
    case 12: return kind::AddStake{Address(0x4A), Ref(0x4B, 4, 0x4C), std::nullopt};
    case 13: return kind::WithdrawStake{Ref(0x4D, 5, 0x4E)};
    case 14:
      return kind::CommitModel{{SampleManifest(), Named<ModelWeightsCommitment>(0x51), 1,
                                Named<EmbeddingCommitment>(0x52),
                                Named<DecryptionKeyCommitment>(0x53), 1'000'000'000'000, 500}};
    case 15: return kind::RevealModel{{Id(0x77), Named<DecryptionKey>(0x88), Tensor({1.0f, 0.5f})}};
    case 16:
      return kind::CommitModelUpdate{{Id(0x54), SampleManifest(),
                                      Named<ModelWeightsCommitment>(0x55),
                                      Named<EmbeddingCommitment>(0x56),
                                      Named<DecryptionKeyCommitment>(0x57)}};
    case 17:
      return kind::RevealModelUpdate{{Id(0x58), Named<DecryptionKey>(0x59), Tensor({0.25f})}};
    case 18: return kind::AddStakeToModel{Id(0x5A), Ref(0x5B, 6, 0x5C), 0};
    case 19: return kind::SetModelCommissionRate{Id(0x5D), 300};
    case 20: return kind::DeactivateModel{Id(0x5E)};
    case 21: return kind::ReportModel{Id(0x5F)};
    case 22: return kind::UndoReportModel{Id(0x60)};
    case 23:
      return kind::SubmitData{{Id(0x61), SubmissionManifest{SampleManifest()}, Id(0x62),
                               Tensor({1.0f, 2.0f, 3.0f}), VelnTensor::scalar(0.5f),
                               Tensor({0.125f, 0.25f}), Ref(0x63, 7, 0x64)}};
    case 24: return kind::ClaimRewards{{Id(0x65)}};
    case 25: return kind::ReportSubmission{Id(0x66)};
    // Tag 26 lands here, and so does a number above it, since there is no range check.
    default: return kind::UndoReportSubmission{Id(0x67)};
  }
}

}  // namespace

// These helpers stand outside the unnamed namespace because the header declares them for other
// tests.
VelnAddress Address(std::uint8_t byte) { return VelnAddress(Filled(byte)); }
ObjectID Id(std::uint8_t byte) { return ObjectID(Filled(byte)); }

ObjectRef Ref(std::uint8_t id_byte, std::uint64_t version, std::uint8_t digest_byte) {
  return {Id(id_byte), Version{version}, Named<ObjectDigest>(digest_byte)};
}

VelnTensor Tensor(std::vector<float> values) {
  // Taken before the move: the order of evaluating arguments is unspecified, and values could
  // already be empty.
  const std::uint64_t count = values.size();
  return VelnTensor::create(std::move(values), {count}).value();
}

Manifest SampleManifest() {
  return Manifest::create(ManifestUrl::Parse("https://example.com/model.bin").value(),
                          Named<Checksum>(0xAB), 1234);
}

TransactionKind SampleKind(std::size_t tag) {
  switch (tag) {
    case 0: return Genesis();
    case 1:
      return kind::ConsensusCommitPrologueV1{{1, 2, 3, 4, Named<ConsensusCommitDigest>(0x21),
                                              Named<AdditionalConsensusStateDigest>(0x22)}};
    case 2: return kind::ChangeEpoch{{5, 6, ProtocolVersion{7}, 8, {1, 2, 3}}};
    default: return UserKind(tag);
  }
}

TransactionData SampleTransaction(std::size_t tag) {
  return TransactionData::create(SampleKind(tag), Address(0x44), {Ref(0x55, 7, 0x66)});
}

// The result is unwrapped without a check, so hex must be valid.
std::vector<std::uint8_t> FromHex(const std::string& hex) { return HexDecode(hex).value(); }
std::string ToHex(std::span<const std::uint8_t> bytes) { return HexEncode(bytes); }

}  // namespace veln::types::testing
