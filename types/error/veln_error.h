// VelnError: the chain's protocol error kinds (keys and signatures, committees and quorums, epochs,
// objects and their locks, checkpoints, serialisation, networking, transaction processing).
//
// The client receives these from the node inside an execution failure and writes their debug text
// into the texts of its own key errors; a VelnError has no display text, only its kind names and
// fields, which reach users through the debug text and the Python form. The position of a kind in
// the enumeration is its number (0 to 90) and is fixed: conversions from the node rely on it.
//
// A VelnError owns everything it holds (texts, lists, the committee, nested errors) and is moved
// into whatever reports it.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "types/committee/committee.h"
#include "types/committee/peer_id.h"
#include "types/crypto/bls.h"
#include "types/digests/digest.h"
#include "types/object/object.h"
#include "types/object/object_id.h"
#include "types/record/declare.h"

namespace veln::types {

// Declared ahead of its definition because the types refer to each other in a circle: VelnError is
// an enumeration over the kinds below, and TooManyIncorrectAuthorities holds a list of VelnErrors.
// The circle works because a std::vector member may be declared while its element type is still
// incomplete, as long as that type is complete before the vector is used; a plain VelnError member
// in a kind would not compile. The declaration has to stand outside chain_error, since one inside
// it would name a separate type, chain_error::VelnError.
struct VelnError;

// The kinds of VelnError, one type each, named as the kinds.
namespace chain_error {

using InvalidCommittee = record::NewtypeKind<"InvalidCommittee", std::string>;
using SignatureKeyGenError = record::NewtypeKind<"SignatureKeyGenError", std::string>;
using InvalidPrivateKey = record::UnitKind<"InvalidPrivateKey">;
using KeyConversionError = record::NewtypeKind<"KeyConversionError", std::string>;
using InvalidSignature = record::OneFieldKind<"InvalidSignature", "error", std::string>;
using InvalidAddress = record::UnitKind<"InvalidAddress">;
using IncorrectSigner = record::OneFieldKind<"IncorrectSigner", "error", std::string>;
using RpcError = record::PairKind<"RpcError", std::string, std::string>;
using ValidatorHaltedAtEpochEnd = record::UnitKind<"ValidatorHaltedAtEpochEnd">;
using EpochEnded = record::NewtypeKind<"EpochEnded", std::uint64_t>;
using AdvanceEpochError = record::OneFieldKind<"AdvanceEpochError", "error", std::string>;
using TimeoutError = record::UnitKind<"TimeoutError">;
using TransactionOrchestratorLocalExecutionError =
    record::OneFieldKind<"TransactionOrchestratorLocalExecutionError", "error", std::string>;
using FailedToSubmitToConsensus = record::NewtypeKind<"FailedToSubmitToConsensus", std::string>;
using GenericAuthorityError = record::OneFieldKind<"GenericAuthorityError", "error", std::string>;
using MissingCommitteeAtEpoch = record::NewtypeKind<"MissingCommitteeAtEpoch", std::uint64_t>;
using QuorumDriverCommunicationError =
    record::OneFieldKind<"QuorumDriverCommunicationError", "error", std::string>;
using FailedToVerifyTxCertWithExecutedEffects =
    record::TwoFieldKind<"FailedToVerifyTxCertWithExecutedEffects", "validator_name",
                         AuthorityPublicKeyBytes, "error", std::string>;
// Written out rather than a TwoFieldKind: it holds VelnErrors, which are incomplete here, and a
// defaulted comparison would need them complete (clang instantiates the pair for it).
struct TooManyIncorrectAuthorities {
  // A kind built from a helper such as TwoFieldKind gets its name as a template argument; a
  // hand-written one provides kName and kFields itself, in the same form as ObjectChange in
  // transaction_effects.h. The text repeats the struct's name by hand, so renaming the struct
  // leaves the text as it was, and the compiler does not compare the two.
  static constexpr std::string_view kName = "TooManyIncorrectAuthorities";
  // A function rather than a constant, because the body of a member function is compiled as if it
  // stood after the closing brace of the struct, so it can take the addresses of errors and action
  // although they are declared further down. The initialiser of a static constexpr member in this
  // place could not name them yet. It works on pointers to members, not on values, so it can be
  // called without an instance.
  static constexpr auto kFields() {
    // Qualified calls: argument-dependent lookup would need the pair, and so VelnError, complete.
    return std::tuple{record::Field("errors", &TooManyIncorrectAuthorities::errors),
                      record::Field("action", &TooManyIncorrectAuthorities::action)};
  }
  // A list of pairs rather than a map keyed by authority, so the entries keep their order and one
  // authority can appear more than once. Each error is a full VelnError and may itself be a
  // TooManyIncorrectAuthorities, so reports can nest to a depth the type does not limit: an outer
  // list with an RpcError and another TooManyIncorrectAuthorities of three entries already makes
  // two levels. Code that walks the fields recurses through them, and an empty list is a valid
  // value too.
  std::vector<std::pair<AuthorityPublicKeyBytes, VelnError>> errors;
  // Free text beside the list. Default construction leaves it empty, and nothing in this struct
  // ties it to whether errors has entries. Unlike ObjectChange, the struct declares no operator==;
  // a comparison that looks into errors can only be defined after VelnError itself, at the end of
  // this header.
  std::string action;
};
using WrongEpoch = record::TwoFieldKind<"WrongEpoch", "expected_epoch", std::uint64_t,
                                        "actual_epoch", std::uint64_t>;
using SignerSignatureNumberMismatch =
    record::TwoFieldKind<"SignerSignatureNumberMismatch", "expected", std::uint64_t, "actual",
                         std::uint64_t>;
using SignerSignatureAbsent = record::TwoFieldKind<"SignerSignatureAbsent", "expected", std::string,
                                                   "actual", std::vector<std::string>>;
// The signer is named by its text or by its position in the committee, either of which may be
// missing from the report; the committee is the one the signature was checked against.
struct UnknownSigner {
  // This kind is written out because it has three named fields, while the helpers used for the
  // other kinds take one or two. The kind's place in the enumeration does not depend on this text
  // or on where the struct stands in the namespace, only on the argument list of VelnError, where
  // it is number 22.
  static constexpr std::string_view kName = "UnknownSigner";
  // The using-declaration with unqualified calls compiles here, unlike in
  // TooManyIncorrectAuthorities, because no field type involves VelnError: the optionals of text
  // and integer and the Committee are all complete at this point. A new field that held a
  // VelnError, even inside a vector of pairs, would need the qualified form of the call.
  static constexpr auto kFields() {
    using record::Field;
    // Each entry joins a field's name to its member, and the order here matches the order of
    // declaration below. Both lists are kept by hand: a member added to the struct but left out of
    // this tuple still compiles, yet is missing from what kFields gives its callers. The three
    // members have different types, so each Field has a type of its own, which is why they are
    // gathered in a std::tuple and not in an array.
    return std::tuple{Field("signer", &UnknownSigner::signer),
                      Field("index", &UnknownSigner::index),
                      Field("committee", &UnknownSigner::committee)};
  }
  // Absent and empty are different values: std::nullopt means no text was given, while an engaged
  // optional holding an empty string means a text was given and has no characters. Test
  // has_value() before reading it, not the length of the text.
  std::optional<std::string> signer;
  // Zero is a real position, the first one, so absence has to be tested on the optional itself and
  // not on the number: an optional holding 0 converts to true, std::nullopt to false. The type
  // allows all four combinations of signer and index, both missing and both present included, and
  // nothing here compares the index with the size of the committee.
  std::optional<std::uint32_t> index;
  // Held by value and not as an optional, so it is there even when signer and index are both
  // missing, and the error does not depend on the lifetime of some other Committee object. Holding
  // it by value also requires the complete type, which is why committee.h is included and a
  // forward declaration like the one for VelnError would not be enough.
  Committee committee;
};
using InvalidAuthenticator = record::UnitKind<"InvalidAuthenticator">;
using CertificateRequiresQuorum = record::UnitKind<"CertificateRequiresQuorum">;
using StakeAggregatorRepeatedSigner =
    record::TwoFieldKind<"StakeAggregatorRepeatedSigner", "signer", AuthorityPublicKeyBytes,
                         "conflicting_sig", bool>;
using ByzantineAuthoritySuspicion =
    record::TwoFieldKind<"ByzantineAuthoritySuspicion", "authority", AuthorityPublicKeyBytes,
                         "reason", std::string>;
using InvalidDigestLength =
    record::TwoFieldKind<"InvalidDigestLength", "expected", std::uint64_t, "actual", std::uint64_t>;
using QuorumFailedToGetEffectsQuorumWhenProcessingTransaction =
    record::OneFieldKind<"QuorumFailedToGetEffectsQuorumWhenProcessingTransaction", "effects_map",
                         std::map<TransactionEffectsDigest,
                                  std::pair<std::vector<AuthorityPublicKeyBytes>, std::uint64_t>>>;
using ErrorWhileProcessingCertificate =
    record::OneFieldKind<"ErrorWhileProcessingCertificate", "err", std::string>;
using FullNodeCantHandleCertificate = record::UnitKind<"FullNodeCantHandleCertificate">;
using InvalidTransactionDigest = record::UnitKind<"InvalidTransactionDigest">;
using ObjectNotFound = record::TwoFieldKind<"ObjectNotFound", "object_id", ObjectID, "version",
                                            std::optional<Version>>;
using ObjectLockConflict = record::TwoFieldKind<"ObjectLockConflict", "obj_ref", ObjectRef,
                                                "pending_transaction", TransactionDigest>;
using ObjectVersionUnavailableForConsumption =
    record::TwoFieldKind<"ObjectVersionUnavailableForConsumption", "provided_obj_ref", ObjectRef,
                         "current_version", Version>;
using InvalidObjectDigest = record::TwoFieldKind<"InvalidObjectDigest", "object_id", ObjectID,
                                                 "expected_digest", ObjectDigest>;
using Storage = record::NewtypeKind<"Storage", std::string>;
using ObjectLockAlreadyInitialized =
    record::OneFieldKind<"ObjectLockAlreadyInitialized", "refs", std::vector<ObjectRef>>;
using SystemStateReadError = record::NewtypeKind<"SystemStateReadError", std::string>;
using NetworkConfig = record::NewtypeKind<"NetworkConfig", std::string>;
using NetworkClientConnection = record::NewtypeKind<"NetworkClientConnection", std::string>;
using NetworkServerConnection = record::NewtypeKind<"NetworkServerConnection", std::string>;
using PeerNotFound = record::NewtypeKind<"PeerNotFound", PeerId>;
using Consensus = record::NewtypeKind<"Consensus", std::string>;
using NoCommitteeForEpoch = record::NewtypeKind<"NoCommitteeForEpoch", std::uint64_t>;
using UnexpectedOwnerType = record::UnitKind<"UnexpectedOwnerType">;
using DuplicateObjectRefInput = record::UnitKind<"DuplicateObjectRefInput">;
using SerializationFailure = record::NewtypeKind<"SerializationFailure", std::string>;
using FailedVDF = record::NewtypeKind<"FailedVDF", std::string>;
using ShardSamplingError = record::NewtypeKind<"ShardSamplingError", std::string>;
using InvalidFinalityProof = record::NewtypeKind<"InvalidFinalityProof", std::string>;
using VerifiedCheckpointNotFound = record::NewtypeKind<"VerifiedCheckpointNotFound", std::uint64_t>;
using VerifiedCheckpointDigestNotFound =
    record::NewtypeKind<"VerifiedCheckpointDigestNotFound", std::string>;
using LatestCheckpointSequenceNumberNotFound =
    record::UnitKind<"LatestCheckpointSequenceNumberNotFound">;
using CheckpointContentsNotFound =
    record::NewtypeKind<"CheckpointContentsNotFound", CheckpointContentsDigest>;
using TransactionSerializationError =
    record::OneFieldKind<"TransactionSerializationError", "error", std::string>;
using TransactionDeserializationError =
    record::OneFieldKind<"TransactionDeserializationError", "error", std::string>;
using TransactionEffectsSerializationError =
    record::OneFieldKind<"TransactionEffectsSerializationError", "error", std::string>;
using TransactionEffectsDeserializationError =
    record::OneFieldKind<"TransactionEffectsDeserializationError", "error", std::string>;
using ObjectSerializationError =
    record::OneFieldKind<"ObjectSerializationError", "error", std::string>;
using ObjectDeserializationError =
    record::OneFieldKind<"ObjectDeserializationError", "error", std::string>;
using FileIOError = record::NewtypeKind<"FileIOError", std::string>;
using GrpcMessageSerializeError = record::TwoFieldKind<"GrpcMessageSerializeError", "type_info",
                                                       std::string, "error", std::string>;
using GrpcMessageDeserializeError = record::TwoFieldKind<"GrpcMessageDeserializeError", "type_info",
                                                         std::string, "error", std::string>;
using InvalidRequest = record::NewtypeKind<"InvalidRequest", std::string>;
using TotalTransactionSizeTooLargeInBatch =
    record::TwoFieldKind<"TotalTransactionSizeTooLargeInBatch", "size", std::uint64_t, "limit",
                         std::uint64_t>;
using UnsupportedFeatureError =
    record::OneFieldKind<"UnsupportedFeatureError", "error", std::string>;
using TooManyRequests = record::UnitKind<"TooManyRequests">;
using IncorrectUserSignature = record::OneFieldKind<"IncorrectUserSignature", "error", std::string>;
using GenesisTransactionNotFound = record::UnitKind<"GenesisTransactionNotFound">;
using Unknown = record::NewtypeKind<"Unknown", std::string>;
using TransactionNotFound =
    record::OneFieldKind<"TransactionNotFound", "digest", TransactionDigest>;
using TransactionsNotFound =
    record::OneFieldKind<"TransactionsNotFound", "digests", std::vector<TransactionDigest>>;
using TooManyTransactionsPendingConsensus = record::UnitKind<"TooManyTransactionsPendingConsensus">;
using ValidatorConsensusLagging =
    record::TwoFieldKind<"ValidatorConsensusLagging", "round", std::uint32_t,
                         "last_committed_round", std::uint32_t>;
using ExecutionError = record::NewtypeKind<"ExecutionError", std::string>;
using TxAlreadyFinalizedWithDifferentUserSigs =
    record::UnitKind<"TxAlreadyFinalizedWithDifferentUserSigs">;
using TransactionDenied = record::OneFieldKind<"TransactionDenied", "error", std::string>;
using SharedObjectStartingVersionMismatch = record::UnitKind<"SharedObjectStartingVersionMismatch">;
using NotSharedObjectError = record::UnitKind<"NotSharedObjectError">;
using InvalidSequenceNumber = record::UnitKind<"InvalidSequenceNumber">;
using NotOwnedObjectError = record::UnitKind<"NotOwnedObjectError">;
using MutableObjectUsedMoreThanOnce =
    record::OneFieldKind<"MutableObjectUsedMoreThanOnce", "object_id", ObjectID>;
using ObjectInputArityViolation = record::UnitKind<"ObjectInputArityViolation">;
using MutableParameterExpected =
    record::OneFieldKind<"MutableParameterExpected", "object_id", ObjectID>;
using GasPaymentError = record::NewtypeKind<"GasPaymentError", std::string>;
using EncoderServiceUnavailable = record::UnitKind<"EncoderServiceUnavailable">;
using TransactionNotFinalized = record::UnitKind<"TransactionNotFinalized">;
using NotEmbedDataTransaction = record::UnitKind<"NotEmbedDataTransaction">;
using TransactionFailed = record::NewtypeKind<"TransactionFailed", std::string>;
using VdfComputationFailed = record::NewtypeKind<"VdfComputationFailed", std::string>;

}  // namespace chain_error

// The order of this argument list fixes the numbers; the order of the aliases in chain_error has
// no effect on them. Counting from 0, InvalidCommittee is 0, TooManyIncorrectAuthorities 18,
// WrongEpoch 19 and VdfComputationFailed 90. A kind inserted before WrongEpoch would turn 19 into
// 20 and shift everything after it, whereas one appended at the end takes 91 and moves nothing.
// Defining the type here also completes it, so from this point on the list in
// TooManyIncorrectAuthorities can be filled, copied and destroyed. The inherited constructors are
// the only members it adds to its base.
struct VelnError
    : record::Enum<
          "VelnError", chain_error::InvalidCommittee, chain_error::SignatureKeyGenError,
          chain_error::InvalidPrivateKey, chain_error::KeyConversionError,
          chain_error::InvalidSignature, chain_error::InvalidAddress, chain_error::IncorrectSigner,
          chain_error::RpcError, chain_error::ValidatorHaltedAtEpochEnd, chain_error::EpochEnded,
          chain_error::AdvanceEpochError, chain_error::TimeoutError,
          chain_error::TransactionOrchestratorLocalExecutionError,
          chain_error::FailedToSubmitToConsensus, chain_error::GenericAuthorityError,
          chain_error::MissingCommitteeAtEpoch, chain_error::QuorumDriverCommunicationError,
          chain_error::FailedToVerifyTxCertWithExecutedEffects,
          chain_error::TooManyIncorrectAuthorities, chain_error::WrongEpoch,
          chain_error::SignerSignatureNumberMismatch, chain_error::SignerSignatureAbsent,
          chain_error::UnknownSigner, chain_error::InvalidAuthenticator,
          chain_error::CertificateRequiresQuorum, chain_error::StakeAggregatorRepeatedSigner,
          chain_error::ByzantineAuthoritySuspicion, chain_error::InvalidDigestLength,
          chain_error::QuorumFailedToGetEffectsQuorumWhenProcessingTransaction,
          chain_error::ErrorWhileProcessingCertificate, chain_error::FullNodeCantHandleCertificate,
          chain_error::InvalidTransactionDigest, chain_error::ObjectNotFound,
          chain_error::ObjectLockConflict, chain_error::ObjectVersionUnavailableForConsumption,
          chain_error::InvalidObjectDigest, chain_error::Storage,
          chain_error::ObjectLockAlreadyInitialized, chain_error::SystemStateReadError,
          chain_error::NetworkConfig, chain_error::NetworkClientConnection,
          chain_error::NetworkServerConnection, chain_error::PeerNotFound, chain_error::Consensus,
          chain_error::NoCommitteeForEpoch, chain_error::UnexpectedOwnerType,
          chain_error::DuplicateObjectRefInput, chain_error::SerializationFailure,
          chain_error::FailedVDF, chain_error::ShardSamplingError,
          chain_error::InvalidFinalityProof, chain_error::VerifiedCheckpointNotFound,
          chain_error::VerifiedCheckpointDigestNotFound,
          chain_error::LatestCheckpointSequenceNumberNotFound,
          chain_error::CheckpointContentsNotFound, chain_error::TransactionSerializationError,
          chain_error::TransactionDeserializationError,
          chain_error::TransactionEffectsSerializationError,
          chain_error::TransactionEffectsDeserializationError,
          chain_error::ObjectSerializationError, chain_error::ObjectDeserializationError,
          chain_error::FileIOError, chain_error::GrpcMessageSerializeError,
          chain_error::GrpcMessageDeserializeError, chain_error::InvalidRequest,
          chain_error::TotalTransactionSizeTooLargeInBatch, chain_error::UnsupportedFeatureError,
          chain_error::TooManyRequests, chain_error::IncorrectUserSignature,
          chain_error::GenesisTransactionNotFound, chain_error::Unknown,
          chain_error::TransactionNotFound, chain_error::TransactionsNotFound,
          chain_error::TooManyTransactionsPendingConsensus, chain_error::ValidatorConsensusLagging,
          chain_error::ExecutionError, chain_error::TxAlreadyFinalizedWithDifferentUserSigs,
          chain_error::TransactionDenied, chain_error::SharedObjectStartingVersionMismatch,
          chain_error::NotSharedObjectError, chain_error::InvalidSequenceNumber,
          chain_error::NotOwnedObjectError, chain_error::MutableObjectUsedMoreThanOnce,
          chain_error::ObjectInputArityViolation, chain_error::MutableParameterExpected,
          chain_error::GasPaymentError, chain_error::EncoderServiceUnavailable,
          chain_error::TransactionNotFinalized, chain_error::NotEmbedDataTransaction,
          chain_error::TransactionFailed, chain_error::VdfComputationFailed> {
  using Enum::Enum;
};

}  // namespace veln::types
