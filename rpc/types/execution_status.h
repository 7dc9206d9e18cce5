// ExecutionStatus and ExecutionError: whether the node completed a transaction and, if not, which
// of 50 kinds of failure stopped it, with the data the node's message can carry.
//
// The kinds are declared in the order of the domain's ExecutionFailureStatus except for positions
// 36 to 38 (InsufficientEmissionBalance, AuditWindowClosed, DataExceedsMaxSize); the last kind,
// Other, holds a text. Kinds whose data the domain records the same way are declared exactly as the
// domain declares them, so they are the same C++ types and carry over unchanged.
#pragma once

#include <cstdint>
#include <string>

#include "common/result.h"
#include "rpc/proto/veln/object.h"
#include "rpc/types/address.h"
#include "rpc/utils/errors/try_from_proto_error.h"
#include "types/record/declare.h"

namespace veln::rpc::types::execution_status {

namespace kind {

using veln::types::record::NewtypeKind;
using veln::types::record::OneFieldKind;
using veln::types::record::TwoFieldKind;
using veln::types::record::UnitKind;

using InsufficientGas = UnitKind<"InsufficientGas">;
using InvalidOwnership = OneFieldKind<"InvalidOwnership", "object_id", address::Address>;
using ObjectNotFound = OneFieldKind<"ObjectNotFound", "object_id", address::Address>;
using InvalidObjectType = OneFieldKind<"InvalidObjectType", "object_id", address::Address>;
using InvalidTransactionType = UnitKind<"InvalidTransactionType">;
using InvalidArguments = OneFieldKind<"InvalidArguments", "reason", std::string>;
using DuplicateValidator = UnitKind<"DuplicateValidator">;
using DuplicateValidatorMetadata = OneFieldKind<"DuplicateValidatorMetadata", "field", std::string>;
using MissingProofOfPossession = UnitKind<"MissingProofOfPossession">;
using InvalidProofOfPossession = OneFieldKind<"InvalidProofOfPossession", "reason", std::string>;
using NotAValidator = UnitKind<"NotAValidator">;
using ValidatorAlreadyRemoved = UnitKind<"ValidatorAlreadyRemoved">;
using AdvancedToWrongEpoch = UnitKind<"AdvancedToWrongEpoch">;
using ModelNotFound = UnitKind<"ModelNotFound">;
using NotModelOwner = UnitKind<"NotModelOwner">;
using ModelNotActive = UnitKind<"ModelNotActive">;
using ModelNotPending = UnitKind<"ModelNotPending">;
using ModelAlreadyInactive = UnitKind<"ModelAlreadyInactive">;
using ModelRevealEpochMismatch = UnitKind<"ModelRevealEpochMismatch">;
using ModelEmbeddingCommitmentMismatch = UnitKind<"ModelEmbeddingCommitmentMismatch">;
using ModelDecryptionKeyCommitmentMismatch = UnitKind<"ModelDecryptionKeyCommitmentMismatch">;
using ModelNoPendingUpdate = UnitKind<"ModelNoPendingUpdate">;
using ModelArchitectureVersionMismatch = UnitKind<"ModelArchitectureVersionMismatch">;
using ModelCommissionRateTooHigh = UnitKind<"ModelCommissionRateTooHigh">;
using ModelMinStakeNotMet = UnitKind<"ModelMinStakeNotMet">;
using NoActiveModels = UnitKind<"NoActiveModels">;
using TargetNotFound = UnitKind<"TargetNotFound">;
using TargetNotOpen = UnitKind<"TargetNotOpen">;
using TargetExpired = TwoFieldKind<"TargetExpired", "generation_epoch", std::uint64_t,
                                   "current_epoch", std::uint64_t>;
using TargetNotFilled = UnitKind<"TargetNotFilled">;
using AuditWindowOpen =
    TwoFieldKind<"AuditWindowOpen", "fill_epoch", std::uint64_t, "current_epoch", std::uint64_t>;
using TargetAlreadyClaimed = UnitKind<"TargetAlreadyClaimed">;
using ModelNotInTarget =
    TwoFieldKind<"ModelNotInTarget", "model_id", address::Address, "target_id", address::Address>;
using EmbeddingDimensionMismatch = TwoFieldKind<"EmbeddingDimensionMismatch", "expected",
                                                std::uint64_t, "actual", std::uint64_t>;
using DistanceExceedsThreshold =
    TwoFieldKind<"DistanceExceedsThreshold", "score", float, "threshold", float>;
using InsufficientBond =
    TwoFieldKind<"InsufficientBond", "required", std::uint64_t, "provided", std::uint64_t>;
using InsufficientEmissionBalance = UnitKind<"InsufficientEmissionBalance">;
using AuditWindowClosed =
    TwoFieldKind<"AuditWindowClosed", "fill_epoch", std::uint64_t, "current_epoch", std::uint64_t>;
using DataExceedsMaxSize =
    TwoFieldKind<"DataExceedsMaxSize", "size", std::uint64_t, "max_size", std::uint64_t>;
using InsufficientCoinBalance = UnitKind<"InsufficientCoinBalance">;
using CoinBalanceOverflow = UnitKind<"CoinBalanceOverflow">;
using ArithmeticOverflow = UnitKind<"ArithmeticOverflow">;
using ValidatorNotFound = UnitKind<"ValidatorNotFound">;
using StakingPoolNotFound = UnitKind<"StakingPoolNotFound">;
using CannotReportOneself = UnitKind<"CannotReportOneself">;
using ReportRecordNotFound = UnitKind<"ReportRecordNotFound">;
using InputObjectDeleted = UnitKind<"InputObjectDeleted">;
using CertificateDenied = UnitKind<"CertificateDenied">;
using ExecutionCancelledDueToSharedObjectCongestion =
    UnitKind<"ExecutionCancelledDueToSharedObjectCongestion">;
using Other = NewtypeKind<"Other", std::string>;

}  // namespace kind

struct ExecutionError
    : veln::types::record::Enum<
          "ExecutionError", kind::InsufficientGas, kind::InvalidOwnership, kind::ObjectNotFound,
          kind::InvalidObjectType, kind::InvalidTransactionType, kind::InvalidArguments,
          kind::DuplicateValidator, kind::DuplicateValidatorMetadata,
          kind::MissingProofOfPossession, kind::InvalidProofOfPossession, kind::NotAValidator,
          kind::ValidatorAlreadyRemoved, kind::AdvancedToWrongEpoch, kind::ModelNotFound,
          kind::NotModelOwner, kind::ModelNotActive, kind::ModelNotPending,
          kind::ModelAlreadyInactive, kind::ModelRevealEpochMismatch,
          kind::ModelEmbeddingCommitmentMismatch, kind::ModelDecryptionKeyCommitmentMismatch,
          kind::ModelNoPendingUpdate, kind::ModelArchitectureVersionMismatch,
          kind::ModelCommissionRateTooHigh, kind::ModelMinStakeNotMet, kind::NoActiveModels,
          kind::TargetNotFound, kind::TargetNotOpen, kind::TargetExpired, kind::TargetNotFilled,
          kind::AuditWindowOpen, kind::TargetAlreadyClaimed, kind::ModelNotInTarget,
          kind::EmbeddingDimensionMismatch, kind::DistanceExceedsThreshold, kind::InsufficientBond,
          kind::InsufficientEmissionBalance, kind::AuditWindowClosed, kind::DataExceedsMaxSize,
          kind::InsufficientCoinBalance, kind::CoinBalanceOverflow, kind::ArithmeticOverflow,
          kind::ValidatorNotFound, kind::StakingPoolNotFound, kind::CannotReportOneself,
          kind::ReportRecordNotFound, kind::InputObjectDeleted, kind::CertificateDenied,
          kind::ExecutionCancelledDueToSharedObjectCongestion, kind::Other> {
  using Enum::Enum;

  // Maps the node's kind number onto a kind; numbers it does not know become Other. A kind that
  // names an object needs the message's object ID.
  static Result<ExecutionError, utils::TryFromProtoError> try_from(
      const proto::veln::ExecutionError& message);
};

using Success = veln::types::record::UnitKind<"Success">;
using Failure = veln::types::record::OneFieldKind<"Failure", "error", ExecutionError>;

// Success carries no data and Failure holds an ExecutionError by value, so a failure without a
// reason cannot be expressed. try_from settles `success` first: if it is absent, that is the
// error, whatever else the message holds. After that, true without an error gives Success and
// false with an error gives Failure, while true with an error, or false without one, is invalid
// under the message's name. An error that is present but does not convert is returned just as
// ExecutionError::try_from reports it. ToExecutionStatus later tests for Failure and treats the
// remaining alternative as success.
struct ExecutionStatus : veln::types::record::Enum<"ExecutionStatus", Success, Failure> {
  using Enum::Enum;

  // `success` is required; an error must be present exactly when success is false.
  static Result<ExecutionStatus, utils::TryFromProtoError> try_from(
      const proto::veln::ExecutionStatus& message);
};

}  // namespace veln::rpc::types::execution_status
