// The requests the client sends to the node's services, package veln.rpc, with their builders.
// Every request starts empty (every field absent); `New` builds the usual one and each `With...`
// setter consumes the request, replaces one field (dropping its earlier value) and returns it:
//   auto request = GetTransactionRequest{}.WithDigest(digest).WithReadMask(mask);
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <variant>
#include <vector>

#include "rpc/proto/message.h"
#include "rpc/proto/veln/signature.h"
#include "rpc/proto/veln/transaction.h"
#include "rpc/proto/well_known.h"

namespace veln::rpc::proto::veln {

// Always encodes as zero bytes.
struct GetServiceInfoRequest {
  static constexpr std::string_view kName = "GetServiceInfoRequest";
  // An empty tuple, as there is no member to describe; a field added to the struct has to be
  // listed here as well.
  static constexpr auto Fields() { return std::tuple{}; }
  // Without members to compare, two such requests are equal in every case.
  bool operator==(const GetServiceInfoRequest&) const = default;
};

struct GetEpochRequest {
  // Leaving this absent is a different request from asking for epoch 0, which is a valid number.
  std::optional<std::uint64_t> epoch;
  std::optional<FieldMask> read_mask;

  // The && lets this be called only on a temporary or after std::move, so a named request is not
  // emptied unnoticed. For a variable, write request = std::move(request).WithReadMask(mask).
  GetEpochRequest WithReadMask(FieldMask mask) && {
    read_mask = std::move(mask);
    // *this is an lvalue even in an && method, so without std::move the whole request would be
    // copied into the result.
    return std::move(*this);
  }

  static constexpr std::string_view kName = "GetEpochRequest";
  static constexpr auto Fields() {
    return std::tuple{Field<&GetEpochRequest::epoch>{1, "epoch"},
                      Field<&GetEpochRequest::read_mask>{2, "read_mask"}};
  }
  bool operator==(const GetEpochRequest&) const = default;
};

struct GetObjectRequest {
  // Plain text that can also be assigned directly, without New; no check of its form happens in
  // this struct.
  std::optional<std::string> object_id;
  // A plain member without a setter: assign it on a named request, for example after New. Absent
  // is distinct from version 0.
  std::optional<std::uint64_t> version;
  std::optional<FieldMask> read_mask;

  // `object_id` = "0x" and two lowercase hexadecimal digits per byte; version and mask absent.
  static GetObjectRequest New(std::span<const std::uint8_t, 32> object_id);

  static constexpr std::string_view kName = "GetObjectRequest";
  static constexpr auto Fields() {
    return std::tuple{Field<&GetObjectRequest::object_id>{1, "object_id"},
                      Field<&GetObjectRequest::version>{2, "version"},
                      Field<&GetObjectRequest::read_mask>{3, "read_mask"}};
  }
  bool operator==(const GetObjectRequest&) const = default;
};

// The client either sets sequence_number or leaves checkpoint_id unset (the latest checkpoint).
struct GetCheckpointRequest {
  // Indexes into checkpoint_id, not field numbers. They happen to equal the numbers 1 and 2 of
  // this oneof, but in ExecutionError index 1 is field 3, so do not use one for the other.
  static constexpr std::size_t kSequenceNumber = 1;
  static constexpr std::size_t kDigest = 2;

  // A variant holds one alternative at a time, so setting a digest discards an earlier sequence
  // number. Choose by index, as in emplace<kSequenceNumber>(7), which avoids the conversion rules
  // of plain assignment from an int.
  std::variant<std::monostate, std::uint64_t, std::string> checkpoint_id;
  std::optional<FieldMask> read_mask;

  GetCheckpointRequest WithReadMask(FieldMask mask) && {
    read_mask = std::move(mask);
    return std::move(*this);
  }

  static constexpr std::string_view kName = "GetCheckpointRequest";
  static constexpr auto Fields() {
    // The oneof has no number of its own: its alternatives occupy 1 and 2 directly in the message,
    // which is why read_mask is 3.
    return std::tuple{Oneof<&GetCheckpointRequest::checkpoint_id>{
                          "checkpoint_id", {{{1, "sequence_number"}, {2, "digest"}}}},
                      Field<&GetCheckpointRequest::read_mask>{3, "read_mask"}};
  }
  bool operator==(const GetCheckpointRequest&) const = default;
};

struct GetTransactionRequest {
  std::optional<std::string> digest;  // Base58 text of the transaction digest
  std::optional<FieldMask> read_mask;

  // Takes the text by value, so a caller can move it in without a copy. The text is stored
  // unchecked.
  GetTransactionRequest WithDigest(std::string text) && {
    digest = std::move(text);
    return std::move(*this);
  }
  GetTransactionRequest WithReadMask(FieldMask mask) && {
    read_mask = std::move(mask);
    return std::move(*this);
  }

  static constexpr std::string_view kName = "GetTransactionRequest";
  static constexpr auto Fields() {
    return std::tuple{Field<&GetTransactionRequest::digest>{1, "digest"},
                      Field<&GetTransactionRequest::read_mask>{2, "read_mask"}};
  }
  bool operator==(const GetTransactionRequest&) const = default;
};

// Has no read mask, unlike the other requests that select data here, and no setter: assign owner
// directly.
struct GetBalanceRequest {
  std::optional<std::string> owner;  // owner address text

  static constexpr std::string_view kName = "GetBalanceRequest";
  static constexpr auto Fields() {
    return std::tuple{Field<&GetBalanceRequest::owner>{1, "owner"}};
  }
  bool operator==(const GetBalanceRequest&) const = default;
};

// Paging state lives with the caller: for the next page, send a request with page_token filled
// from the last response. The members are assigned directly, as there are no setters.
struct ListOwnedObjectsRequest {
  std::optional<std::string> owner;
  std::optional<std::uint32_t> page_size;
  // Kept as bytes and to be returned unchanged; nothing here interprets it.
  std::optional<Bytes> page_token;  // the previous page's next_page_token
  std::optional<FieldMask> read_mask;
  std::optional<std::string> object_type;  // filter by object type name

  static constexpr std::string_view kName = "ListOwnedObjectsRequest";
  static constexpr auto Fields() {
    // object_type is number 5, after read_mask, so it is last here as well as in the struct.
    return std::tuple{Field<&ListOwnedObjectsRequest::owner>{1, "owner"},
                      Field<&ListOwnedObjectsRequest::page_size>{2, "page_size"},
                      Field<&ListOwnedObjectsRequest::page_token>{3, "page_token"},
                      Field<&ListOwnedObjectsRequest::read_mask>{4, "read_mask"},
                      Field<&ListOwnedObjectsRequest::object_type>{5, "object_type"}};
  }
  bool operator==(const ListOwnedObjectsRequest&) const = default;
};

// Two separate filters, status and epoch, each inactive in the message while absent; epoch 0 is a
// value of its own.
struct ListTargetsRequest {
  std::optional<std::string> status;  // status filter text
  std::optional<std::uint64_t> epoch;
  std::optional<std::uint32_t> page_size;
  std::optional<Bytes> page_token;
  std::optional<FieldMask> read_mask;

  static constexpr std::string_view kName = "ListTargetsRequest";
  static constexpr auto Fields() {
    // Paging numbers differ from ListOwnedObjectsRequest: page_size, page_token and read_mask are
    // 3, 4 and 5 here but 2, 3 and 4 there, so this list cannot be copied between the two.
    return std::tuple{Field<&ListTargetsRequest::status>{1, "status"},
                      Field<&ListTargetsRequest::epoch>{2, "epoch"},
                      Field<&ListTargetsRequest::page_size>{3, "page_size"},
                      Field<&ListTargetsRequest::page_token>{4, "page_token"},
                      Field<&ListTargetsRequest::read_mask>{5, "read_mask"}};
  }
  bool operator==(const ListTargetsRequest&) const = default;
};

// Carries no starting position, only the mask that selects the checkpoint fields.
struct SubscribeCheckpointsRequest {
  std::optional<FieldMask> read_mask;

  SubscribeCheckpointsRequest WithReadMask(FieldMask mask) && {
    read_mask = std::move(mask);
    return std::move(*this);
  }

  static constexpr std::string_view kName = "SubscribeCheckpointsRequest";
  static constexpr auto Fields() {
    return std::tuple{Field<&SubscribeCheckpointsRequest::read_mask>{1, "read_mask"}};
  }
  bool operator==(const SubscribeCheckpointsRequest&) const = default;
};

struct ExecuteTransactionRequest {
  std::optional<Transaction> transaction;
  // Order is part of equality and of the encoded message, so do not sort or deduplicate the list.
  std::vector<UserSignature> signatures;  // one per signature, in the order given
  std::optional<FieldMask> read_mask;

  // `transaction` set, no signatures, no read mask.
  static ExecuteTransactionRequest New(Transaction transaction) {
    // The transaction is moved from the by-value parameter, so a caller that moves its own in pays
    // for no copy. Signatures have to be added afterwards, with WithSignatures.
    ExecuteTransactionRequest request;
    request.transaction = std::move(transaction);
    return request;
  }
  // Replaces the list and does not append: calling it with {a} and then with {b} leaves {b}, so
  // gather all signatures before the call.
  ExecuteTransactionRequest WithSignatures(std::vector<UserSignature> list) && {
    signatures = std::move(list);
    return std::move(*this);
  }
  ExecuteTransactionRequest WithReadMask(FieldMask mask) && {
    read_mask = std::move(mask);
    return std::move(*this);
  }

  static constexpr std::string_view kName = "ExecuteTransactionRequest";
  static constexpr auto Fields() {
    return std::tuple{Field<&ExecuteTransactionRequest::transaction>{1, "transaction"},
                      Field<&ExecuteTransactionRequest::signatures>{2, "signatures"},
                      Field<&ExecuteTransactionRequest::read_mask>{3, "read_mask"}};
  }
  bool operator==(const ExecuteTransactionRequest&) const = default;
};

// Unlike ExecuteTransactionRequest it has no signatures member, and its read_mask is field 2 where
// the other has 3.
struct SimulateTransactionRequest {
  std::optional<Transaction> transaction;
  std::optional<FieldMask> read_mask;
  std::optional<std::int32_t> unspecified_3;  // declared by the node; the client never sets it

  // Starts from an empty request, SimulateTransactionRequest{}, as there is no New; without this
  // call the transaction stays absent.
  SimulateTransactionRequest WithTransaction(Transaction value) && {
    transaction = std::move(value);
    return std::move(*this);
  }
  SimulateTransactionRequest WithReadMask(FieldMask mask) && {
    read_mask = std::move(mask);
    return std::move(*this);
  }

  static constexpr std::string_view kName = "SimulateTransactionRequest";
  static constexpr auto Fields() {
    // unspecified_3 is listed although unset, which keeps number 3 bound to an int32 in this
    // description.
    return std::tuple{Field<&SimulateTransactionRequest::transaction>{1, "transaction"},
                      Field<&SimulateTransactionRequest::read_mask>{2, "read_mask"},
                      Field<&SimulateTransactionRequest::unspecified_3>{3, "unspecified_3"}};
  }
  bool operator==(const SimulateTransactionRequest&) const = default;
};

}  // namespace veln::rpc::proto::veln
