// The replies of the node's services, package veln.rpc: thin wrappers around the record asked
// for, pages of listings with their continuation tokens, the balance, the node's description and
// the items of the checkpoint stream. Only decoded.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "rpc/proto/message.h"
#include "rpc/proto/veln/checkpoint.h"
#include "rpc/proto/veln/object.h"
#include "rpc/proto/veln/transaction.h"
#include "rpc/proto/well_known.h"

namespace veln::rpc::proto::veln {

// The structs below share one pattern. Their std::optional members tell an absent field from one
// that holds zero or empty text, and Fields() lists the members with their wire numbers and names
// so that generic code can walk a message without knowing its type. That code sees a member
// through its entry in the tuple, so a member added without an entry would keep its default value.
// The number identifies the field on the wire; changing it changes which data the member receives.
struct GetObjectResponse {
  std::optional<Object> object;

  static constexpr std::string_view kName = "GetObjectResponse";
  // Static and constexpr, so the table can be used at compile time and without an instance. The
  // member pointer is a template argument, which gives the entries different types; that is why
  // they are held in a tuple and not in an array.
  static constexpr auto Fields() {
    return std::tuple{Field<&GetObjectResponse::object>{1, "object"}};
  }
  // Compares member by member: two replies that both lack the object are equal, while an absent
  // object differs from a present one whose own fields are all unset.
  bool operator==(const GetObjectResponse&) const = default;
};

struct GetTransactionResponse {
  std::optional<ExecutedTransaction> transaction;

  static constexpr std::string_view kName = "GetTransactionResponse";
  static constexpr auto Fields() {
    return std::tuple{Field<&GetTransactionResponse::transaction>{1, "transaction"}};
  }
  bool operator==(const GetTransactionResponse&) const = default;
};

// Has the same shape as GetTransactionResponse but is a separate type with its own kName, so the
// reply stays tied to its call while the code that reads the record can work on
// ExecutedTransaction alone.
struct ExecuteTransactionResponse {
  std::optional<ExecutedTransaction> transaction;

  static constexpr std::string_view kName = "ExecuteTransactionResponse";
  static constexpr auto Fields() {
    return std::tuple{Field<&ExecuteTransactionResponse::transaction>{1, "transaction"}};
  }
  bool operator==(const ExecuteTransactionResponse&) const = default;
};

// Reuses ExecutedTransaction for a simulated result. The record has no member that marks it as
// simulated, so that fact is known from this wrapper's type and is lost once the record is moved
// out of it.
struct SimulateTransactionResponse {
  std::optional<ExecutedTransaction> transaction;

  static constexpr std::string_view kName = "SimulateTransactionResponse";
  static constexpr auto Fields() {
    return std::tuple{Field<&SimulateTransactionResponse::transaction>{1, "transaction"}};
  }
  bool operator==(const SimulateTransactionResponse&) const = default;
};

struct GetCheckpointResponse {
  std::optional<Checkpoint> checkpoint;

  static constexpr std::string_view kName = "GetCheckpointResponse";
  static constexpr auto Fields() {
    return std::tuple{Field<&GetCheckpointResponse::checkpoint>{1, "checkpoint"}};
  }
  bool operator==(const GetCheckpointResponse&) const = default;
};

struct GetEpochResponse {
  std::optional<Epoch> epoch;

  static constexpr std::string_view kName = "GetEpochResponse";
  static constexpr auto Fields() { return std::tuple{Field<&GetEpochResponse::epoch>{1, "epoch"}}; }
  bool operator==(const GetEpochResponse&) const = default;
};

// The balance in shannons.
struct GetBalanceResponse {
  // std::nullopt means that the reply carried no balance, 0 that the balance is zero. Reading it
  // with value_or(0) merges the two cases.
  std::optional<std::uint64_t> balance;

  static constexpr std::string_view kName = "GetBalanceResponse";
  static constexpr auto Fields() {
    return std::tuple{Field<&GetBalanceResponse::balance>{1, "balance"}};
  }
  bool operator==(const GetBalanceResponse&) const = default;
};

// server: the node software's version text.
struct GetServiceInfoResponse {
  std::optional<std::string> chain_id;
  std::optional<std::string> chain;
  std::optional<std::uint64_t> epoch;
  std::optional<std::uint64_t> checkpoint_height;
  std::optional<Timestamp> timestamp;
  // Separate from the _objects field below: the two are independent optionals, so either can be
  // present without the other and neither stands in for its neighbour.
  std::optional<std::uint64_t> lowest_available_checkpoint;
  std::optional<std::uint64_t> lowest_available_checkpoint_objects;
  std::optional<std::string> server;

  static constexpr std::string_view kName = "GetServiceInfoResponse";
  static constexpr auto Fields() {
    return std::tuple{Field<&GetServiceInfoResponse::chain_id>{1, "chain_id"},
                      Field<&GetServiceInfoResponse::chain>{2, "chain"},
                      Field<&GetServiceInfoResponse::epoch>{3, "epoch"},
                      Field<&GetServiceInfoResponse::checkpoint_height>{4, "checkpoint_height"},
                      Field<&GetServiceInfoResponse::timestamp>{5, "timestamp"},
                      Field<&GetServiceInfoResponse::lowest_available_checkpoint>{
                          6, "lowest_available_checkpoint"},
                      Field<&GetServiceInfoResponse::lowest_available_checkpoint_objects>{
                          7, "lowest_available_checkpoint_objects"},
                      Field<&GetServiceInfoResponse::server>{8, "server"}};
  }
  bool operator==(const GetServiceInfoResponse&) const = default;
};

// next_page_token is absent on the last page.
struct ListOwnedObjectsResponse {
  // A vector has no absent state, so a missing list and an empty one look the same. The end of the
  // listing is told by the token, not by this size: a page with 0 objects and a token is still
  // followed by another page.
  std::vector<Object> objects;
  std::optional<Bytes> next_page_token;

  static constexpr std::string_view kName = "ListOwnedObjectsResponse";
  static constexpr auto Fields() {
    return std::tuple{Field<&ListOwnedObjectsResponse::objects>{1, "objects"},
                      Field<&ListOwnedObjectsResponse::next_page_token>{2, "next_page_token"}};
  }
  bool operator==(const ListOwnedObjectsResponse&) const = default;
};

// A target of the data market.
struct Target {
  std::optional<std::string> id;
  // The lists keep the order in which their elements are stored, and equality depends on it. A NaN
  // element makes a Target unequal even to its own copy.
  std::vector<float> embedding;
  std::vector<std::string> model_ids;
  std::optional<float> distance_threshold;
  std::optional<std::uint64_t> reward_pool;
  std::optional<std::uint64_t> generation_epoch;
  // Carried as text rather than as a number, so any status the node sends is kept as it is, and
  // comparing it is an exact, case-sensitive string comparison.
  std::optional<std::string> status;
  std::optional<std::uint64_t> fill_epoch;
  std::optional<std::string> submitter;
  std::optional<std::string> winning_model_id;
  std::optional<std::string> winning_model_owner;
  std::optional<std::uint64_t> bond_amount;

  static constexpr std::string_view kName = "Target";
  static constexpr auto Fields() {
    return std::tuple{Field<&Target::id>{1, "id"},
                      Field<&Target::embedding>{2, "embedding"},
                      Field<&Target::model_ids>{3, "model_ids"},
                      Field<&Target::distance_threshold>{4, "distance_threshold"},
                      Field<&Target::reward_pool>{5, "reward_pool"},
                      Field<&Target::generation_epoch>{6, "generation_epoch"},
                      Field<&Target::status>{7, "status"},
                      Field<&Target::fill_epoch>{8, "fill_epoch"},
                      Field<&Target::submitter>{9, "submitter"},
                      Field<&Target::winning_model_id>{10, "winning_model_id"},
                      Field<&Target::winning_model_owner>{11, "winning_model_owner"},
                      Field<&Target::bond_amount>{12, "bond_amount"}};
  }
  bool operator==(const Target&) const = default;
};

// Follows the two-field layout of ListOwnedObjectsResponse, with the items as field 1 and the
// token as field 2, so both listings can be paged by the same kind of loop.
struct ListTargetsResponse {
  std::vector<Target> targets;
  std::optional<Bytes> next_page_token;

  static constexpr std::string_view kName = "ListTargetsResponse";
  static constexpr auto Fields() {
    return std::tuple{Field<&ListTargetsResponse::targets>{1, "targets"},
                      Field<&ListTargetsResponse::next_page_token>{2, "next_page_token"}};
  }
  bool operator==(const ListTargetsResponse&) const = default;
};

// One item of the checkpoint stream.
struct SubscribeCheckpointsResponse {
  // Optional apart from the checkpoint, so an item can hold a cursor and no checkpoint. Test each
  // one before use.
  std::optional<std::uint64_t> cursor;
  std::optional<Checkpoint> checkpoint;

  static constexpr std::string_view kName = "SubscribeCheckpointsResponse";
  static constexpr auto Fields() {
    return std::tuple{Field<&SubscribeCheckpointsResponse::cursor>{1, "cursor"},
                      Field<&SubscribeCheckpointsResponse::checkpoint>{2, "checkpoint"}};
  }
  bool operator==(const SubscribeCheckpointsResponse&) const = default;
};
}  // namespace veln::rpc::proto::veln
