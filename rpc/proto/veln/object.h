// Messages of package veln.rpc that carry ledger objects and the effects of executed transactions.
// Enumerations travel as int32 and are kept as the raw number; their meanings belong to the
// conversions into value types. Texts (IDs, addresses, digests) are kept unparsed.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <variant>
#include <vector>

#include "rpc/proto/message.h"

namespace veln::rpc::proto::veln {

// Debug names of Owner.kind values 0 to 3.
inline constexpr std::array<std::string_view, 4> kOwnerKindNames = {"Unknown", "Address", "Shared",
                                                                    "Immutable"};

// One struct serves all kinds of owner, so address and version are both optional and kind tells
// how to read them. Nothing here enforces that the members set agree with the kind.
struct Owner {
  std::optional<std::int32_t> kind;  // OwnerKind
  std::optional<std::string> address;
  std::optional<std::uint64_t> version;  // initial shared version

  static constexpr std::string_view kName = "Owner";
  static constexpr auto Fields() {
    // The name table goes with the kind field because the raw number is its index: kind 2 is
    // "Shared". The table has four entries, so a number outside 0 to 3 has no name in it. A new
    // kind must be appended at the position equal to its number.
    return std::tuple{Field<&Owner::kind>{1, "kind", kOwnerKindNames},
                      Field<&Owner::address>{2, "address"}, Field<&Owner::version>{3, "version"}};
  }
  bool operator==(const Owner&) const = default;
};

// One ledger object. Its debug text (DebugText in rpc/proto/debug_text.h) goes into log events.
struct Object {
  // Kept as text, so equality is equality of characters: the same ID with upper-case and
  // lower-case hexadecimal digits would compare unequal until both are parsed.
  std::optional<std::string> object_id;
  std::optional<std::uint64_t> version;
  std::optional<std::string> digest;
  std::optional<Owner> owner;
  std::optional<std::string> object_type;
  // Raw bytes that carry no description of their own layout; object_type is the separate field
  // that names the type.
  std::optional<Bytes> contents;
  std::optional<std::string> previous_transaction;

  static constexpr std::string_view kName = "Object";
  static constexpr auto Fields() {
    return std::tuple{Field<&Object::object_id>{1, "object_id"},
                      Field<&Object::version>{2, "version"},
                      Field<&Object::digest>{3, "digest"},
                      Field<&Object::owner>{4, "owner"},
                      Field<&Object::object_type>{5, "object_type"},
                      Field<&Object::contents>{6, "contents"},
                      Field<&Object::previous_transaction>{7, "previous_transaction"}};
  }
  bool operator==(const Object&) const = default;
};

// Wraps the list in a message so that a holder such as Checkpoint::objects can tell an absent set
// from an empty one.
struct ObjectSet {
  std::vector<Object> objects;

  static constexpr std::string_view kName = "ObjectSet";
  static constexpr auto Fields() { return std::tuple{Field<&ObjectSet::objects>{1, "objects"}}; }
  bool operator==(const ObjectSet&) const = default;
};

// Shared by TransactionEffects::fee and CheckpointSummary::epoch_rolling_transaction_fees, so a
// change here reaches both.
struct TransactionFee {
  std::optional<std::uint64_t> base_fee;
  std::optional<std::uint64_t> operation_fee;
  std::optional<std::uint64_t> value_fee;
  // Received as its own field and not computed from the other three, so a missing part does not
  // alter it and it can be absent while the parts are present.
  std::optional<std::uint64_t> total_fee;

  static constexpr std::string_view kName = "TransactionFee";
  static constexpr auto Fields() {
    return std::tuple{Field<&TransactionFee::base_fee>{1, "base_fee"},
                      Field<&TransactionFee::operation_fee>{2, "operation_fee"},
                      Field<&TransactionFee::value_fee>{3, "value_fee"},
                      Field<&TransactionFee::total_fee>{4, "total_fee"}};
  }
  bool operator==(const TransactionFee&) const = default;
};

struct ExecutionError {
  // The alternatives of error_details.
  static constexpr std::size_t kObjectId = 1;
  // These constants are variant indexes, not field numbers: index 1 travels as field 3 and index 2
  // as field 4.
  static constexpr std::size_t kOtherDetail = 2;

  std::optional<std::string> description;
  std::optional<std::int32_t> kind;  // ExecutionErrorKind
  // Both details are std::string, so the type cannot tell them apart: std::get<std::string> does
  // not compile here. Read and set the value by index, for example std::get<kObjectId> and
  // emplace<kOtherDetail>.
  std::variant<std::monostate, std::string, std::string> error_details;

  static constexpr std::string_view kName = "ExecutionError";
  static constexpr auto Fields() {
    // The oneof entries are matched to the alternatives by position, skipping std::monostate.
    // Swapping the two entries would still compile, as both are strings, but would exchange an
    // object ID with the other detail.
    return std::tuple{Field<&ExecutionError::description>{1, "description"},
                      Field<&ExecutionError::kind>{2, "kind"},
                      Oneof<&ExecutionError::error_details>{
                          "error_details", {{{3, "object_id"}, {4, "other_detail"}}}}};
  }
  bool operator==(const ExecutionError&) const = default;
};

struct ExecutionStatus {
  // Three states: absent, false and true. Writing if (success) tests only presence and also passes
  // for a received false, so compare the contained value.
  std::optional<bool> success;
  // Independent of success: setting one does not touch the other, so a failure can arrive without
  // an error.
  std::optional<ExecutionError> error;

  static constexpr std::string_view kName = "ExecutionStatus";
  static constexpr auto Fields() {
    return std::tuple{Field<&ExecutionStatus::success>{1, "success"},
                      Field<&ExecutionStatus::error>{2, "error"}};
  }
  bool operator==(const ExecutionStatus&) const = default;
};

// Describes one object on both sides of a transaction: the input_ members before it, the output_
// members after it. Each is optional separately, which lets an entry describe an object that
// exists on one side only.
struct ChangedObject {
  std::optional<std::string> object_id;
  // The input, output and ID operation numbers belong to three different enumerations but share
  // the type int32, so the compiler will not notice if one is assigned to another.
  std::optional<std::int32_t> input_state;  // InputObjectState
  std::optional<std::uint64_t> input_version;
  std::optional<std::string> input_digest;
  std::optional<Owner> input_owner;
  std::optional<std::int32_t> output_state;  // OutputObjectState
  std::optional<std::uint64_t> output_version;
  std::optional<std::string> output_digest;
  std::optional<Owner> output_owner;
  std::optional<std::int32_t> id_operation;  // IdOperation
  std::optional<std::string> object_type;

  static constexpr std::string_view kName = "ChangedObject";
  static constexpr auto Fields() {
    // Input fields use 2 to 5 and output fields 6 to 9, in the same order of state, version,
    // digest and owner. Mixing up a pair compiles, because the types match.
    return std::tuple{Field<&ChangedObject::object_id>{1, "object_id"},
                      Field<&ChangedObject::input_state>{2, "input_state"},
                      Field<&ChangedObject::input_version>{3, "input_version"},
                      Field<&ChangedObject::input_digest>{4, "input_digest"},
                      Field<&ChangedObject::input_owner>{5, "input_owner"},
                      Field<&ChangedObject::output_state>{6, "output_state"},
                      Field<&ChangedObject::output_version>{7, "output_version"},
                      Field<&ChangedObject::output_digest>{8, "output_digest"},
                      Field<&ChangedObject::output_owner>{9, "output_owner"},
                      Field<&ChangedObject::id_operation>{10, "id_operation"},
                      Field<&ChangedObject::object_type>{11, "object_type"}};
  }
  bool operator==(const ChangedObject&) const = default;
};

// Has one version and one digest where ChangedObject has an input and an output pair, since the
// object is the same before and after.
struct UnchangedSharedObject {
  std::optional<std::int32_t> kind;  // InputKind
  std::optional<std::string> object_id;
  std::optional<std::uint64_t> version;
  std::optional<std::string> digest;
  std::optional<std::string> object_type;

  static constexpr std::string_view kName = "UnchangedSharedObject";
  static constexpr auto Fields() {
    return std::tuple{Field<&UnchangedSharedObject::kind>{1, "kind"},
                      Field<&UnchangedSharedObject::object_id>{2, "object_id"},
                      Field<&UnchangedSharedObject::version>{3, "version"},
                      Field<&UnchangedSharedObject::digest>{4, "digest"},
                      Field<&UnchangedSharedObject::object_type>{5, "object_type"}};
  }
  bool operator==(const UnchangedSharedObject&) const = default;
};

// Lists touched objects in two separate vectors, changed and unchanged shared, so code that needs
// all of them has to walk both.
struct TransactionEffects {
  std::optional<ExecutionStatus> status;
  std::optional<std::uint64_t> epoch;
  std::optional<TransactionFee> fee;
  std::optional<std::string> transaction_digest;
  // Index 0 is a valid position, so only presence shows whether an index was given; value_or(0)
  // would turn a missing one into the first position.
  std::optional<std::uint32_t> gas_object_index;
  // Texts in the order received. Equality is sensitive to that order, so the same dependencies
  // listed differently make two effects unequal.
  std::vector<std::string> dependencies;
  std::optional<std::uint64_t> lamport_version;
  std::vector<ChangedObject> changed_objects;
  std::vector<UnchangedSharedObject> unchanged_shared_objects;

  static constexpr std::string_view kName = "TransactionEffects";
  static constexpr auto Fields() {
    return std::tuple{
        Field<&TransactionEffects::status>{1, "status"},
        Field<&TransactionEffects::epoch>{2, "epoch"},
        Field<&TransactionEffects::fee>{3, "fee"},
        Field<&TransactionEffects::transaction_digest>{4, "transaction_digest"},
        Field<&TransactionEffects::gas_object_index>{5, "gas_object_index"},
        Field<&TransactionEffects::dependencies>{6, "dependencies"},
        Field<&TransactionEffects::lamport_version>{7, "lamport_version"},
        Field<&TransactionEffects::changed_objects>{8, "changed_objects"},
        Field<&TransactionEffects::unchanged_shared_objects>{9, "unchanged_shared_objects"}};
  }
  bool operator==(const TransactionEffects&) const = default;
};

struct BalanceChange {
  std::optional<std::string> address;
  // Text keeps the sign and avoids any limit of a fixed-width integer; parsing has to deal with
  // overflow. Comparison is textual too, so "5" and "05" are unequal.
  std::optional<std::string> amount;  // signed decimal text

  static constexpr std::string_view kName = "BalanceChange";
  static constexpr auto Fields() {
    return std::tuple{Field<&BalanceChange::address>{1, "address"},
                      Field<&BalanceChange::amount>{2, "amount"}};
  }
  bool operator==(const BalanceChange&) const = default;
};

}  // namespace veln::rpc::proto::veln
