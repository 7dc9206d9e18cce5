// TransactionKind: what a transaction does, one of 27 kinds. The position of a kind in the
// enumeration below is its BCS tag (0 to 26); the order is the wire contract. Tags 0 to 2 are the
// system kinds, which the library only decodes; 3 to 26 are the user kinds it builds. Twelve kinds
// carry a payload record, the other fifteen their fields directly.
//
// Kinds are plain values: copying one copies every list, byte string, tensor and manifest, while
// the objects of a Genesis kind are shared immutable handles.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <tuple>
#include <vector>

#include "types/base/address.h"
#include "types/object/object.h"
#include "types/object/object_id.h"
#include "types/record/declare.h"
#include "types/transaction/payloads.h"
#include "types/transaction/system_payloads.h"

namespace veln::types {
namespace kind {

using record::Field;
using record::FixedString;
using record::NewtypeKind;

// Kinds that name one validator by address.
template <FixedString Name>
struct ValidatorReport {
  // The template argument makes ReportValidator and UndoReportValidator separate types, so each
  // can be its own alternative of TransactionKind. The view stays valid because the characters
  // live in the template argument object, which has static storage.
  static constexpr std::string_view kName = Name.view();
  // The two kinds differ on the wire only by the tag: 05 or 06, then the address.
  static constexpr auto kFields() { return std::tuple{Field("reportee", &ValidatorReport::reportee)}; }
  VelnAddress reportee;
  friend bool operator==(const ValidatorReport&, const ValidatorReport&) = default;
};

// Kinds that name one model.
template <FixedString Name>
struct ModelAction {
  // Serves tags 20, 21 and 22. After the tag come just the bytes of the model ID, so a ReportModel
  // and an UndoReportModel for one model differ in the first byte alone.
  static constexpr std::string_view kName = Name.view();
  static constexpr auto kFields() { return std::tuple{Field("model_id", &ModelAction::model_id)}; }
  ObjectID model_id;
  friend bool operator==(const ModelAction&, const ModelAction&) = default;
};

// Kinds that name one target.
template <FixedString Name>
struct TargetAction {
  // Serves tags 25 and 26. ClaimRewards, tag 24, also names just a target but goes through a
  // payload record; a record adds no bytes, so all three share one layout after the tag.
  static constexpr std::string_view kName = Name.view();
  static constexpr auto kFields() { return std::tuple{Field("target_id", &TargetAction::target_id)}; }
  ObjectID target_id;
  friend bool operator==(const TargetAction&, const TargetAction&) = default;
};

// Names no validator; the enclosing TransactionDataV1 supplies the sender. A new_rate of 5 encodes
// as 08, then 05 and seven zero bytes, since integers are fixed-width and little-endian.
struct SetCommissionRate {
  static constexpr std::string_view kName = "SetCommissionRate";
  static constexpr auto kFields() { return std::tuple{Field("new_rate", &SetCommissionRate::new_rate)}; }
  std::uint64_t new_rate = 0;
  friend bool operator==(const SetCommissionRate&, const SetCommissionRate&) = default;
};

struct TransferCoin {
  static constexpr std::string_view kName = "TransferCoin";
  static constexpr auto kFields() {
    // An absent amount is the single byte 00, while an amount of 0 is 01 and eight zero bytes. The
    // two also compare unequal, so code must test for presence and not for zero.
    return std::tuple{Field("coin", &TransferCoin::coin), Field("amount", &TransferCoin::amount),
                      Field("recipient", &TransferCoin::recipient)};
  }
  ObjectRef coin;
  std::optional<std::uint64_t> amount;  // shannons
  VelnAddress recipient;
  friend bool operator==(const TransferCoin&, const TransferCoin&) = default;
};

// The three lists are independent: the type does not tie the length of one to another. For
// amounts, absent is 00, empty is 01 00, and a list of the single amount 1 is 01 01 01 followed by
// seven zero bytes.
struct PayCoins {
  static constexpr std::string_view kName = "PayCoins";
  static constexpr auto kFields() {
    return std::tuple{Field("coins", &PayCoins::coins), Field("amounts", &PayCoins::amounts),
                      Field("recipients", &PayCoins::recipients)};
  }
  std::vector<ObjectRef> coins;
  // Absent and present-but-empty are different values with different bytes.
  std::optional<std::vector<std::uint64_t>> amounts;
  std::vector<VelnAddress> recipients;
  friend bool operator==(const PayCoins&, const PayCoins&) = default;
};

// One recipient serves the whole list. The list opens with its count, so a transfer of three
// objects starts with 0B 03, and the recipient follows the last reference.
struct TransferObjects {
  static constexpr std::string_view kName = "TransferObjects";
  static constexpr auto kFields() {
    return std::tuple{Field("objects", &TransferObjects::objects),
                      Field("recipient", &TransferObjects::recipient)};
  }
  std::vector<ObjectRef> objects;
  VelnAddress recipient;
  friend bool operator==(const TransferObjects&, const TransferObjects&) = default;
};

// An absent amount stakes the whole coin.
struct AddStake {
  static constexpr std::string_view kName = "AddStake";
  // The address leads here, whereas TransferCoin puts it last; both kinds hold the same three
  // field types, so their layouts are easy to confuse.
  static constexpr auto kFields() {
    return std::tuple{Field("address", &AddStake::address), Field("coin_ref", &AddStake::coin_ref),
                      Field("amount", &AddStake::amount)};
  }
  VelnAddress address;  // the validator staked on
  ObjectRef coin_ref;
  std::optional<std::uint64_t> amount;
  friend bool operator==(const AddStake&, const AddStake&) = default;
};

// Holds no amount, so it refers to the stake object as a whole; a partial withdrawal has no form
// here.
struct WithdrawStake {
  static constexpr std::string_view kName = "WithdrawStake";
  static constexpr auto kFields() { return std::tuple{Field("staked_veln", &WithdrawStake::staked_veln)}; }
  ObjectRef staked_veln;
  friend bool operator==(const WithdrawStake&, const WithdrawStake&) = default;
};

// An absent amount stakes the whole coin.
struct AddStakeToModel {
  static constexpr std::string_view kName = "AddStakeToModel";
  // The layout of AddStake with an ObjectID in place of the validator's address; coin and amount
  // keep their types and order.
  static constexpr auto kFields() {
    return std::tuple{Field("model_id", &AddStakeToModel::model_id),
                      Field("coin_ref", &AddStakeToModel::coin_ref),
                      Field("amount", &AddStakeToModel::amount)};
  }
  ObjectID model_id;
  ObjectRef coin_ref;
  std::optional<std::uint64_t> amount;
  friend bool operator==(const AddStakeToModel&, const AddStakeToModel&) = default;
};

// Unlike SetCommissionRate, this kind names its subject: the model ID comes first and the rate
// fills the last eight bytes.
struct SetModelCommissionRate {
  static constexpr std::string_view kName = "SetModelCommissionRate";
  static constexpr auto kFields() {
    return std::tuple{Field("model_id", &SetModelCommissionRate::model_id),
                      Field("new_rate", &SetModelCommissionRate::new_rate)};
  }
  ObjectID model_id;
  std::uint64_t new_rate = 0;
  friend bool operator==(const SetModelCommissionRate&, const SetModelCommissionRate&) = default;
};

using Genesis = NewtypeKind<"Genesis", GenesisTransaction>;
using ConsensusCommitPrologueV1 = NewtypeKind<"ConsensusCommitPrologueV1", types::ConsensusCommitPrologueV1>;
using ChangeEpoch = NewtypeKind<"ChangeEpoch", types::ChangeEpoch>;
using AddValidator = NewtypeKind<"AddValidator", AddValidatorArgs>;
using RemoveValidator = NewtypeKind<"RemoveValidator", RemoveValidatorArgs>;
using ReportValidator = ValidatorReport<"ReportValidator">;
using UndoReportValidator = ValidatorReport<"UndoReportValidator">;
using UpdateValidatorMetadata = NewtypeKind<"UpdateValidatorMetadata", UpdateValidatorMetadataArgs>;
using CommitModel = NewtypeKind<"CommitModel", CommitModelArgs>;
using RevealModel = NewtypeKind<"RevealModel", RevealModelArgs>;
using CommitModelUpdate = NewtypeKind<"CommitModelUpdate", CommitModelUpdateArgs>;
using RevealModelUpdate = NewtypeKind<"RevealModelUpdate", RevealModelUpdateArgs>;
using DeactivateModel = ModelAction<"DeactivateModel">;
using ReportModel = ModelAction<"ReportModel">;
using UndoReportModel = ModelAction<"UndoReportModel">;
using SubmitData = NewtypeKind<"SubmitData", SubmitDataArgs>;
using ClaimRewards = NewtypeKind<"ClaimRewards", ClaimRewardsArgs>;
using ReportSubmission = TargetAction<"ReportSubmission">;
using UndoReportSubmission = TargetAction<"UndoReportSubmission">;

}  // namespace kind

// Inserting, removing or moving an alternative renumbers those after it: their bytes change, and
// bytes already written would be read as another kind or fail to decode. A new kind therefore goes
// at the end, as tag 27. BCS writes tags as ULEB128, so each tag below 128 takes one byte.
struct TransactionKind
    : record::Enum<"TransactionKind",
                   kind::Genesis,                  // 0
                   kind::ConsensusCommitPrologueV1,  // 1
                   kind::ChangeEpoch,              // 2
                   kind::AddValidator,             // 3
                   kind::RemoveValidator,          // 4
                   kind::ReportValidator,          // 5
                   kind::UndoReportValidator,      // 6
                   kind::UpdateValidatorMetadata,  // 7
                   kind::SetCommissionRate,        // 8
                   kind::TransferCoin,             // 9
                   kind::PayCoins,                 // 10
                   kind::TransferObjects,          // 11
                   kind::AddStake,                 // 12
                   kind::WithdrawStake,            // 13
                   kind::CommitModel,              // 14
                   kind::RevealModel,              // 15
                   kind::CommitModelUpdate,        // 16
                   kind::RevealModelUpdate,        // 17
                   kind::AddStakeToModel,          // 18
                   kind::SetModelCommissionRate,   // 19
                   kind::DeactivateModel,          // 20
                   kind::ReportModel,              // 21
                   kind::UndoReportModel,          // 22
                   kind::SubmitData,               // 23
                   kind::ClaimRewards,             // 24
                   kind::ReportSubmission,         // 25
                   kind::UndoReportSubmission>     // 26
{
  using Enum::Enum;
  // The kind's name, as in debug text ("TransferCoin").
  std::string_view name() const {
    // k is a const reference, so decay_t strips it down to the alternative that holds the static
    // kName. A new kind needs no change here, and the returned view refers to static characters,
    // so it outlives this object.
    return std::visit([](const auto& k) { return std::decay_t<decltype(k)>::kName; }, value);
  }
};

}  // namespace veln::types
