// ExecutionFailureStatus: why the network refused to complete a transaction, one of 50 kinds.
//
// The position of a kind in the enumeration is its number (0 to 49) and is fixed: the conversion
// from the node's execution errors maps onto it. The last kind wraps a chain error (VelnError) for
// failures that have no kind of their own. The kinds carry names and fields only; what reaches the
// user is their debug text (inside the text of a failed execution) and their Python form.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "types/base/address.h"
#include "types/error/veln_error.h"
#include "types/object/object.h"
#include "types/object/object_id.h"
#include "types/record/declare.h"
#include "types/tensor/tensor.h"

namespace veln::types {

// The kinds of ExecutionFailureStatus, one type each, named as the kinds.
namespace execution_failure {

using InsufficientGas = record::UnitKind<"InsufficientGas">;
// The object is not owned by the expected address; the node may not name the actual owner.
struct InvalidOwnership {
  // The debug writer prints this text as it stands at the head of the kind, so changing it changes
  // what users read in the text of a failed execution. It is a separate literal and does not
  // follow a renaming of the struct.
  static constexpr std::string_view kName = "InvalidOwnership";
  // The record declaration that the generic writers walk, in place of code written for each type.
  // It is a function because its body may name members declared further down in the struct, which
  // the initialiser of a static data member could not do. Being constexpr, it lets the field list
  // be examined at compile time.
  static constexpr auto kFields() {
    using record::Field;
    // The order here is the order of the debug text: InvalidOwnership { object_id: ...,
    // expected_owner: ..., actual_owner: ... }. Each string is printed as the field's label and is
    // not tied to the member's name by the compiler, so a renamed member keeps its old label until
    // the string is changed too. A new member must be listed here to be printed.
    return std::tuple{Field("object_id", &InvalidOwnership::object_id),
                      Field("expected_owner", &InvalidOwnership::expected_owner),
                      Field("actual_owner", &InvalidOwnership::actual_owner)};
  }
  ObjectID object_id;
  VelnAddress expected_owner;
  // Empty when no actual owner was named. The debug text then shows actual_owner: None, and
  // otherwise wraps the address as Some(...), so the field is printed in both cases and a reader
  // can tell an unnamed owner from a known one.
  std::optional<VelnAddress> actual_owner;
  // Compares all the members, the optional owner included: two values with no actual owner can be
  // equal, while one with an owner and one without are always different.
  friend bool operator==(const InvalidOwnership&, const InvalidOwnership&) = default;
};
using ObjectNotFound = record::OneFieldKind<"ObjectNotFound", "object_id", ObjectID>;
// The object has a different type from the one the transaction needed. It is written out as a
// struct because it has three named fields, while the OneFieldKind and TwoFieldKind helpers used
// for the neighbouring kinds take one or two.
struct InvalidObjectType {
  static constexpr std::string_view kName = "InvalidObjectType";
  static constexpr auto kFields() {
    using record::Field;
    // expected_type and actual_type have the same C++ type, so exchanging their member pointers
    // would still compile and would print each type under the other's label. Keep every label
    // beside its own member.
    return std::tuple{Field("object_id", &InvalidObjectType::object_id),
                      Field("expected_type", &InvalidObjectType::expected_type),
                      Field("actual_type", &InvalidObjectType::actual_type)};
  }
  ObjectID object_id;
  // Declared in the same order as in kFields, expected before actual. Code that fills this struct
  // by position relies on that order, and the compiler cannot detect the two being swapped.
  ObjectType expected_type;
  ObjectType actual_type;
  friend bool operator==(const InvalidObjectType&, const InvalidObjectType&) = default;
};
using InvalidTransactionType = record::UnitKind<"InvalidTransactionType">;
using InvalidArguments = record::OneFieldKind<"InvalidArguments", "reason", std::string>;
using DuplicateValidator = record::UnitKind<"DuplicateValidator">;
using DuplicateValidatorMetadata =
    record::OneFieldKind<"DuplicateValidatorMetadata", "field", std::string>;
using MissingProofOfPossession = record::UnitKind<"MissingProofOfPossession">;
using InvalidProofOfPossession =
    record::OneFieldKind<"InvalidProofOfPossession", "reason", std::string>;
using NotAValidator = record::UnitKind<"NotAValidator">;
using ValidatorAlreadyRemoved = record::UnitKind<"ValidatorAlreadyRemoved">;
using AdvancedToWrongEpoch = record::UnitKind<"AdvancedToWrongEpoch">;
using ModelNotFound = record::UnitKind<"ModelNotFound">;
using NotModelOwner = record::UnitKind<"NotModelOwner">;
using ModelNotActive = record::UnitKind<"ModelNotActive">;
using ModelNotPending = record::UnitKind<"ModelNotPending">;
using ModelAlreadyInactive = record::UnitKind<"ModelAlreadyInactive">;
using ModelRevealEpochMismatch = record::UnitKind<"ModelRevealEpochMismatch">;
using ModelEmbeddingCommitmentMismatch = record::UnitKind<"ModelEmbeddingCommitmentMismatch">;
using ModelDecryptionKeyCommitmentMismatch =
    record::UnitKind<"ModelDecryptionKeyCommitmentMismatch">;
using ModelNoPendingUpdate = record::UnitKind<"ModelNoPendingUpdate">;
using ModelArchitectureVersionMismatch = record::UnitKind<"ModelArchitectureVersionMismatch">;
using ModelCommissionRateTooHigh = record::UnitKind<"ModelCommissionRateTooHigh">;
using ModelMinStakeNotMet = record::UnitKind<"ModelMinStakeNotMet">;
using NoActiveModels = record::UnitKind<"NoActiveModels">;
using TargetNotFound = record::UnitKind<"TargetNotFound">;
using TargetNotOpen = record::UnitKind<"TargetNotOpen">;
using TargetExpired = record::TwoFieldKind<"TargetExpired", "generation_epoch", std::uint64_t,
                                           "current_epoch", std::uint64_t>;
using TargetNotFilled = record::UnitKind<"TargetNotFilled">;
using AuditWindowOpen = record::TwoFieldKind<"AuditWindowOpen", "fill_epoch", std::uint64_t,
                                             "current_epoch", std::uint64_t>;
using TargetAlreadyClaimed = record::UnitKind<"TargetAlreadyClaimed">;
using ModelNotInTarget =
    record::TwoFieldKind<"ModelNotInTarget", "model_id", ObjectID, "target_id", ObjectID>;
using EmbeddingDimensionMismatch = record::TwoFieldKind<"EmbeddingDimensionMismatch", "expected",
                                                        std::uint64_t, "actual", std::uint64_t>;
using DistanceExceedsThreshold =
    record::TwoFieldKind<"DistanceExceedsThreshold", "score", VelnTensor, "threshold", VelnTensor>;
using InsufficientBond =
    record::TwoFieldKind<"InsufficientBond", "required", std::uint64_t, "provided", std::uint64_t>;
using DataExceedsMaxSize =
    record::TwoFieldKind<"DataExceedsMaxSize", "size", std::uint64_t, "max_size", std::uint64_t>;
using InsufficientEmissionBalance = record::UnitKind<"InsufficientEmissionBalance">;
using AuditWindowClosed = record::TwoFieldKind<"AuditWindowClosed", "fill_epoch", std::uint64_t,
                                               "current_epoch", std::uint64_t>;
using InsufficientCoinBalance = record::UnitKind<"InsufficientCoinBalance">;
using CoinBalanceOverflow = record::UnitKind<"CoinBalanceOverflow">;
using ArithmeticOverflow = record::UnitKind<"ArithmeticOverflow">;
using ValidatorNotFound = record::UnitKind<"ValidatorNotFound">;
using StakingPoolNotFound = record::UnitKind<"StakingPoolNotFound">;
using CannotReportOneself = record::UnitKind<"CannotReportOneself">;
using ReportRecordNotFound = record::UnitKind<"ReportRecordNotFound">;
using InputObjectDeleted = record::UnitKind<"InputObjectDeleted">;
using CertificateDenied = record::UnitKind<"CertificateDenied">;
using ExecutionCancelledDueToSharedObjectCongestion =
    record::UnitKind<"ExecutionCancelledDueToSharedObjectCongestion">;
using VelnError = record::NewtypeKind<"VelnError", VelnError>;

}  // namespace execution_failure

// Holds one kind at a time. A kind's number is its place in this list, counted from 0:
// InsufficientGas is 0, InvalidOwnership 1, InvalidObjectType 3, TargetExpired 28, AuditWindowOpen
// 30, AuditWindowClosed 38 and VelnError 49. The order of the declarations above does not matter.
// Inserting or removing an entry shifts the number of each one after it. The debug writer visits
// the held kind and prints it alone, without the name ExecutionFailureStatus. The last entry is
// the wrapper kind from execution_failure, not the chain error itself, which it carries as its
// value.
struct ExecutionFailureStatus
    : record::Enum<
          "ExecutionFailureStatus", execution_failure::InsufficientGas,
          execution_failure::InvalidOwnership, execution_failure::ObjectNotFound,
          execution_failure::InvalidObjectType, execution_failure::InvalidTransactionType,
          execution_failure::InvalidArguments, execution_failure::DuplicateValidator,
          execution_failure::DuplicateValidatorMetadata,
          execution_failure::MissingProofOfPossession, execution_failure::InvalidProofOfPossession,
          execution_failure::NotAValidator, execution_failure::ValidatorAlreadyRemoved,
          execution_failure::AdvancedToWrongEpoch, execution_failure::ModelNotFound,
          execution_failure::NotModelOwner, execution_failure::ModelNotActive,
          execution_failure::ModelNotPending, execution_failure::ModelAlreadyInactive,
          execution_failure::ModelRevealEpochMismatch,
          execution_failure::ModelEmbeddingCommitmentMismatch,
          execution_failure::ModelDecryptionKeyCommitmentMismatch,
          execution_failure::ModelNoPendingUpdate,
          execution_failure::ModelArchitectureVersionMismatch,
          execution_failure::ModelCommissionRateTooHigh, execution_failure::ModelMinStakeNotMet,
          execution_failure::NoActiveModels, execution_failure::TargetNotFound,
          execution_failure::TargetNotOpen, execution_failure::TargetExpired,
          execution_failure::TargetNotFilled, execution_failure::AuditWindowOpen,
          execution_failure::TargetAlreadyClaimed, execution_failure::ModelNotInTarget,
          execution_failure::EmbeddingDimensionMismatch,
          execution_failure::DistanceExceedsThreshold, execution_failure::InsufficientBond,
          execution_failure::DataExceedsMaxSize, execution_failure::InsufficientEmissionBalance,
          execution_failure::AuditWindowClosed, execution_failure::InsufficientCoinBalance,
          execution_failure::CoinBalanceOverflow, execution_failure::ArithmeticOverflow,
          execution_failure::ValidatorNotFound, execution_failure::StakingPoolNotFound,
          execution_failure::CannotReportOneself, execution_failure::ReportRecordNotFound,
          execution_failure::InputObjectDeleted, execution_failure::CertificateDenied,
          execution_failure::ExecutionCancelledDueToSharedObjectCongestion,
          execution_failure::VelnError> {
  using Enum::Enum;
};

}  // namespace veln::types
