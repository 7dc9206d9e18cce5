// The kind tables of the two chain error enumerations: every kind's number, name and shape (with
// its field names), so that a reordered, renamed or reshaped kind fails here.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "types/debug/write.h"
#include "types/effects/execution_failure_status.h"
#include "types/error/veln_error.h"
#include "types/form/write.h"

namespace veln::types {
namespace {

// "name unit", "name value", "name values N" or "name {field, ...}".
template <class K>
std::string DescribeKind() {
  // The text starts with the kind's own declared name; the number in front of it is added by
  // DescribeKinds, which knows the position.
  std::string text(K::kName);
  // The shape is a compile-time constant, so if constexpr instantiates just the branch that fits
  // K, and the field functions are not instantiated for a unit kind.
  constexpr auto shape = record::ShapeOf<K>();
  if constexpr (shape == record::Shape::kUnit) {
    return text + " unit";
  } else if constexpr (shape == record::Shape::kTuple) {
    // Unnamed fields can only be counted: EpochEnded, with one, gives "EpochEnded value", and
    // RpcError, with two, gives "RpcError values 2".
    constexpr auto count = record::FieldCount<K>();
    return count == 1 ? text + " value" : text + " values " + std::to_string(count);
  } else {
    // Builds the list of names in declaration order. For TargetExpired the text grows from
    // "TargetExpired {" to "TargetExpired {generation_epoch" and then "TargetExpired
    // {generation_epoch, current_epoch", before the closing brace is added.
    text += " {";
    bool first = true;
    // Only names are collected. A field whose type changes under the same name leaves the
    // description as it was, so the tables do not catch that.
    record::ForEachField<K>([&](const auto& field) {
      text += first ? "" : ", ";
      first = false;
      text += field.name;
    });
    return text + "}";
  }
}

template <class E, std::size_t... I>
std::vector<std::string> DescribeKinds(std::index_sequence<I...>) {
  // The pack expands inside braces, which keeps the strings in index order: position 0 of
  // ExecutionFailureStatus becomes "0 InsufficientGas unit".
  return {(std::to_string(I) + " " +
           DescribeKind<std::variant_alternative_t<I, typename E::Variant>>())...};
}

// The overload that the tests call. It takes no argument and passes on one index for each
// alternative, 0 up to the variant's size minus one, so a newly added kind appears in the result
// without a change here.
template <class E>
std::vector<std::string> DescribeKinds() {
  return DescribeKinds<E>(std::make_index_sequence<std::variant_size_v<typename E::Variant>>());
}

// Compares the full description of the enumeration with a written table. Since each line carries
// its number, a kind inserted in the middle shifts all the lines after it, while one appended at
// the end leaves the existing numbers alone. Either way the table must be changed along with the
// type.
TEST(ChainErrorKinds, ExecutionFailureStatusHasItsFiftyKindsInOrder) {
  // Each line must match DescribeKind to the character: number, name, then the shape, with field
  // names separated by a comma and a space.
  const std::vector<std::string> expected = {
      "0 InsufficientGas unit",
      "1 InvalidOwnership {object_id, expected_owner, actual_owner}",
      "2 ObjectNotFound {object_id}",
      "3 InvalidObjectType {object_id, expected_type, actual_type}",
      "4 InvalidTransactionType unit",
      "5 InvalidArguments {reason}",
      "6 DuplicateValidator unit",
      "7 DuplicateValidatorMetadata {field}",
      "8 MissingProofOfPossession unit",
      "9 InvalidProofOfPossession {reason}",
      "10 NotAValidator unit",
      "11 ValidatorAlreadyRemoved unit",
      "12 AdvancedToWrongEpoch unit",
      "13 ModelNotFound unit",
      "14 NotModelOwner unit",
      "15 ModelNotActive unit",
      "16 ModelNotPending unit",
      "17 ModelAlreadyInactive unit",
      "18 ModelRevealEpochMismatch unit",
      "19 ModelEmbeddingCommitmentMismatch unit",
      "20 ModelDecryptionKeyCommitmentMismatch unit",
      "21 ModelNoPendingUpdate unit",
      "22 ModelArchitectureVersionMismatch unit",
      "23 ModelCommissionRateTooHigh unit",
      "24 ModelMinStakeNotMet unit",
      "25 NoActiveModels unit",
      "26 TargetNotFound unit",
      "27 TargetNotOpen unit",
      "28 TargetExpired {generation_epoch, current_epoch}",
      "29 TargetNotFilled unit",
      "30 AuditWindowOpen {fill_epoch, current_epoch}",
      "31 TargetAlreadyClaimed unit",
      "32 ModelNotInTarget {model_id, target_id}",
      "33 EmbeddingDimensionMismatch {expected, actual}",
      "34 DistanceExceedsThreshold {score, threshold}",
      "35 InsufficientBond {required, provided}",
      "36 DataExceedsMaxSize {size, max_size}",
      "37 InsufficientEmissionBalance unit",
      "38 AuditWindowClosed {fill_epoch, current_epoch}",
      "39 InsufficientCoinBalance unit",
      "40 CoinBalanceOverflow unit",
      "41 ArithmeticOverflow unit",
      "42 ValidatorNotFound unit",
      "43 StakingPoolNotFound unit",
      "44 CannotReportOneself unit",
      "45 ReportRecordNotFound unit",
      "46 InputObjectDeleted unit",
      "47 CertificateDenied unit",
      "48 ExecutionCancelledDueToSharedObjectCongestion unit",
      "49 VelnError value"};
  // Vector equality includes the length, so a missing or an extra kind fails even when the lines
  // in common agree.
  EXPECT_EQ(DescribeKinds<ExecutionFailureStatus>(), expected);
}

// The same check for the larger enumeration, numbered 0 to 90. Some names occur in both tables
// with different shapes: ObjectNotFound has just object_id above, but object_id and version here,
// so a line cannot be copied from one table to the other by its name.
TEST(ChainErrorKinds, VelnErrorHasItsNinetyOneKindsInOrder) {
  const std::vector<std::string> expected = {
      "0 InvalidCommittee value",
      "1 SignatureKeyGenError value",
      "2 InvalidPrivateKey unit",
      "3 KeyConversionError value",
      "4 InvalidSignature {error}",
      "5 InvalidAddress unit",
      "6 IncorrectSigner {error}",
      "7 RpcError values 2",
      "8 ValidatorHaltedAtEpochEnd unit",
      "9 EpochEnded value",
      "10 AdvanceEpochError {error}",
      "11 TimeoutError unit",
      "12 TransactionOrchestratorLocalExecutionError {error}",
      "13 FailedToSubmitToConsensus value",
      "14 GenericAuthorityError {error}",
      "15 MissingCommitteeAtEpoch value",
      "16 QuorumDriverCommunicationError {error}",
      "17 FailedToVerifyTxCertWithExecutedEffects {validator_name, error}",
      "18 TooManyIncorrectAuthorities {errors, action}",
      "19 WrongEpoch {expected_epoch, actual_epoch}",
      "20 SignerSignatureNumberMismatch {expected, actual}",
      "21 SignerSignatureAbsent {expected, actual}",
      "22 UnknownSigner {signer, index, committee}",
      "23 InvalidAuthenticator unit",
      "24 CertificateRequiresQuorum unit",
      "25 StakeAggregatorRepeatedSigner {signer, conflicting_sig}",
      "26 ByzantineAuthoritySuspicion {authority, reason}",
      "27 InvalidDigestLength {expected, actual}",
      "28 QuorumFailedToGetEffectsQuorumWhenProcessingTransaction {effects_map}",
      "29 ErrorWhileProcessingCertificate {err}",
      "30 FullNodeCantHandleCertificate unit",
      "31 InvalidTransactionDigest unit",
      "32 ObjectNotFound {object_id, version}",
      "33 ObjectLockConflict {obj_ref, pending_transaction}",
      "34 ObjectVersionUnavailableForConsumption {provided_obj_ref, current_version}",
      "35 InvalidObjectDigest {object_id, expected_digest}",
      "36 Storage value",
      "37 ObjectLockAlreadyInitialized {refs}",
      "38 SystemStateReadError value",
      "39 NetworkConfig value",
      "40 NetworkClientConnection value",
      "41 NetworkServerConnection value",
      "42 PeerNotFound value",
      "43 Consensus value",
      "44 NoCommitteeForEpoch value",
      "45 UnexpectedOwnerType unit",
      "46 DuplicateObjectRefInput unit",
      "47 SerializationFailure value",
      "48 FailedVDF value",
      "49 ShardSamplingError value",
      "50 InvalidFinalityProof value",
      "51 VerifiedCheckpointNotFound value",
      "52 VerifiedCheckpointDigestNotFound value",
      "53 LatestCheckpointSequenceNumberNotFound unit",
      "54 CheckpointContentsNotFound value",
      "55 TransactionSerializationError {error}",
      "56 TransactionDeserializationError {error}",
      "57 TransactionEffectsSerializationError {error}",
      "58 TransactionEffectsDeserializationError {error}",
      "59 ObjectSerializationError {error}",
      "60 ObjectDeserializationError {error}",
      "61 FileIOError value",
      "62 GrpcMessageSerializeError {type_info, error}",
      "63 GrpcMessageDeserializeError {type_info, error}",
      "64 InvalidRequest value",
      "65 TotalTransactionSizeTooLargeInBatch {size, limit}",
      "66 UnsupportedFeatureError {error}",
      "67 TooManyRequests unit",
      "68 IncorrectUserSignature {error}",
      "69 GenesisTransactionNotFound unit",
      "70 Unknown value",
      "71 TransactionNotFound {digest}",
      "72 TransactionsNotFound {digests}",
      "73 TooManyTransactionsPendingConsensus unit",
      "74 ValidatorConsensusLagging {round, last_committed_round}",
      "75 ExecutionError value",
      "76 TxAlreadyFinalizedWithDifferentUserSigs unit",
      "77 TransactionDenied {error}",
      "78 SharedObjectStartingVersionMismatch unit",
      "79 NotSharedObjectError unit",
      "80 InvalidSequenceNumber unit",
      "81 NotOwnedObjectError unit",
      "82 MutableObjectUsedMoreThanOnce {object_id}",
      "83 ObjectInputArityViolation unit",
      "84 MutableParameterExpected {object_id}",
      "85 GasPaymentError value",
      "86 EncoderServiceUnavailable unit",
      "87 TransactionNotFinalized unit",
      "88 NotEmbedDataTransaction unit",
      "89 TransactionFailed value",
      "90 VdfComputationFailed value"};
  // The explicit template argument selects the enumeration; no value of it is built, as the
  // description is made from types alone.
  EXPECT_EQ(DescribeKinds<VelnError>(), expected);
}

// The index of a value is its kind's number.
TEST(ChainErrorKinds, AValueReportsItsKindNumber) {
  // The last kind of each enumeration is tried, 49 of 50 and 90 of 91, and then one from the
  // middle. This ties the table's numbers to what index() returns for a real value. The payloads
  // are left at their defaults, since they have no part in the index.
  EXPECT_EQ(ExecutionFailureStatus(execution_failure::VelnError{}).index(), 49u);
  EXPECT_EQ(VelnError(chain_error::VdfComputationFailed{}).index(), 90u);
  EXPECT_EQ(VelnError(chain_error::GenericAuthorityError{}).index(), 14u);
}

// The kinds of named fields that the tables above use, and ordered sets, through both back ends.
TEST(ChainErrorKinds, NamedFieldKindsAndOrderedSets) {
  using One = record::OneFieldKind<"Lost", "what", std::string>;
  using Two = record::TwoFieldKind<"Moved", "from", std::uint32_t, "to", std::set<std::uint32_t>>;
  // Printed by itself, a kind gives just its fields in the Python form, without its name; for a
  // VelnError, the enumeration adds the outer {'Name': ...} layer. The debug text has the name in
  // either case.
  EXPECT_EQ(form::ToText(One{"key"}), "{'what': 'key'}");
  EXPECT_EQ(debug::ToString(One{"key"}), "Lost { what: \"key\" }");
  // The set is filled as 9, 2, 5 and must print as 2, 5, 9, because std::set iterates in ascending
  // order. It takes the brackets of a list in the Python form.
  EXPECT_EQ(form::ToText(Two{1, {9, 2, 5}}), "{'from': 1, 'to': [2, 5, 9]}");
  // An empty set keeps the list brackets too; {} would read as an empty dict in Python.
  EXPECT_EQ(form::ToText(std::set<std::uint32_t>{}), "[]");
}

}  // namespace
}  // namespace veln::types
