// A transport that records what the stubs send and answers from a script, so the stubs can be
// checked byte for byte without a network.
#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "rpc/transport/transport.h"

namespace veln::tests {

using rpc::transport::Bytes;
using rpc::transport::CallOptions;
using rpc::transport::CallStatus;
using rpc::transport::TransportError;
using rpc::transport::UnaryReply;

using StreamItem = Result<std::optional<Bytes>, CallStatus>;

// Hands out the scripted items in order, errors included, and reports the end of the stream once
// they are used up.
class ScriptedStream : public rpc::transport::ReplyStream {
 public:
  ScriptedStream(std::deque<StreamItem> items, std::shared_ptr<int> reads)
      : items_(std::move(items)), reads_(std::move(reads)) {}

  boost::asio::awaitable<StreamItem> Next() override {
    // Counts each read that starts, including those that only find the end: two items read to the
    // end make three.
    ++*reads_;
    // A success without a value marks the end, and further reads repeat it.
    if (items_.empty()) co_return std::optional<Bytes>();
    StreamItem item = std::move(items_.front());
    items_.pop_front();
    co_return item;
  }

 private:
  std::deque<StreamItem> items_;
  std::shared_ptr<int> reads_;
};

// Tests fill the script members before a call and inspect the record members afterwards.
class FakeTransport : public rpc::transport::Transport {
 public:
  struct SentCall {
    std::string path;
    Bytes body;
    CallOptions options;
  };

  boost::asio::awaitable<Status<TransportError>> Connect(
      std::optional<std::chrono::milliseconds> /*timeout*/) override {
    if (connect_error) co_return Err(*connect_error);
    co_return Status<TransportError>();
  }

  boost::asio::awaitable<Result<UnaryReply, CallStatus>> Unary(std::string path, Bytes request,
                                                               CallOptions options) override {
    // The call is recorded before it is answered, so one that gets an error reply still shows up
    // in sent.
    sent.push_back({std::move(path), std::move(request), std::move(options)});
    // Returns a copy, so the same reply serves later calls until a test replaces it.
    co_return unary_reply;
  }

  boost::asio::awaitable<Result<std::unique_ptr<rpc::transport::ReplyStream>, CallStatus>>
  ServerStream(std::string path, Bytes request, CallOptions options) override {
    sent.push_back({std::move(path), std::move(request), std::move(options)});
    // A refusal leaves stream_items untouched for a later call.
    if (stream_refusal) co_return Err(*stream_refusal);
    // The items move into the stream, so a test that opens another must fill stream_items again.
    co_return std::unique_ptr<rpc::transport::ReplyStream>(
        std::make_unique<ScriptedStream>(std::move(stream_items), stream_reads));
  }

  // The script.
  std::optional<TransportError> connect_error;
  Result<UnaryReply, CallStatus> unary_reply = UnaryReply{};
  std::optional<CallStatus> stream_refusal;
  std::deque<StreamItem> stream_items;

  // The record.
  std::vector<SentCall> sent;
  // Shared with the streams, so the count can be read after a stream is destroyed; it adds up over
  // all streams of this transport.
  std::shared_ptr<int> stream_reads = std::make_shared<int>(0);
};

}  // namespace veln::tests
