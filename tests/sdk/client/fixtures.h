// What the SDK client's tests share: a client over a scripted network, the signer and its coins as
// the node sends them, execution answers, a sink that records the log lines, and tasks started on
// the test's io_context that the test can watch and cancel.
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <boost/asio/bind_cancellation_slot.hpp>
#include <boost/asio/cancellation_signal.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>

#include "runtime/log.h"
#include "sdk/client/veln_client.h"
#include "tests/sdk/client/scripted_network.h"
#include "tests/support/run.h"

namespace veln::tests {

inline constexpr char kGetObject[] = "/veln.rpc.LedgerService/GetObject";
inline constexpr char kGetEpoch[] = "/veln.rpc.LedgerService/GetEpoch";
inline constexpr char kGetServiceInfo[] = "/veln.rpc.LedgerService/GetServiceInfo";
inline constexpr char kListOwnedObjects[] = "/veln.rpc.StateService/ListOwnedObjects";
inline constexpr char kListTargets[] = "/veln.rpc.StateService/ListTargets";
inline constexpr char kExecute[] = "/veln.rpc.TransactionExecutionService/ExecuteTransaction";
inline constexpr char kSubscribe[] = "/veln.rpc.SubscriptionService/SubscribeCheckpoints";

inline sdk::VelnClient ClientOver(std::shared_ptr<ScriptedNetwork> network,
                                  std::chrono::milliseconds checkpoint_timeout =
                                      std::chrono::milliseconds(30'000)) {
  rpc::api::client::Client node(rpc::api::rpc_client::Client("http://node", std::move(network)));
  return sdk::VelnClient(sdk::VelnClientParts{.node = std::move(node),
                                              .faucet = nullptr,
                                              .scoring = nullptr,
                                              .admin = nullptr,
                                              .checkpoint_timeout = checkpoint_timeout});
}

inline sdk::keypair::Keypair Signer(std::uint8_t seed = 7) {
  const std::vector<std::uint8_t> secret(32, seed);
  return std::move(sdk::keypair::Keypair::from_secret_key(secret)).value();
}

// "0x" and 64 hexadecimal digits: `first` then zeros.
inline std::string IdText(const std::string& first) {
  return "0x" + first + std::string(64 - first.size(), '0');
}

inline types::ObjectID Id(const std::string& first) {
  return types::ObjectID::from_hex_literal(IdText(first)).value();
}

// A coin of `owner` holding `balance`, with every field the client reads.
inline pv::Object Coin(const std::string& id_first, std::uint64_t balance,
                       const types::VelnAddress& owner, std::uint64_t version = 3) {
  pv::Object coin;
  coin.object_id = IdText(id_first);
  coin.version = version;
  coin.digest = "11111111111111111111111111111111";
  coin.owner = pv::Owner{.kind = 1, .address = "0x" + owner.to_hex(), .version = std::nullopt};
  coin.object_type = "Coin";
  Bytes contents;
  for (int i = 0; i < 8; ++i) contents.push_back(static_cast<std::uint8_t>(balance >> (8 * i)));
  coin.contents = std::move(contents);
  coin.previous_transaction = "11111111111111111111111111111111";
  return coin;
}

inline pv::ListOwnedObjectsResponse Page(std::vector<pv::Object> objects,
                                         std::optional<std::string> next_page_token = {}) {
  pv::ListOwnedObjectsResponse page;
  page.objects = std::move(objects);
  if (next_page_token) page.next_page_token = Bytes(next_page_token->begin(), next_page_token->end());
  return page;
}

// Effects that convert, with the given status.
inline pv::TransactionEffects Effects(pv::ExecutionStatus status = {.success = true}) {
  pv::TransactionEffects effects;
  effects.status = std::move(status);
  effects.epoch = 1;
  effects.fee = pv::TransactionFee{.base_fee = 1, .operation_fee = 2, .value_fee = 3, .total_fee = 6};
  effects.transaction_digest = "11111111111111111111111111111111";
  effects.lamport_version = 4;
  return effects;
}

inline pv::ExecuteTransactionResponse Executed(pv::TransactionEffects effects = Effects()) {
  pv::ExecutedTransaction transaction;
  transaction.effects = std::move(effects);
  pv::ExecuteTransactionResponse response;
  response.transaction = std::move(transaction);
  return response;
}

// The Base58 digest of the transaction of an execution request.
inline std::string DigestSent(const pv::ExecuteTransactionRequest& request) {
  return request.transaction && request.transaction->digest ? *request.transaction->digest : "";
}

// The node answers an execution, then lists the transaction in a checkpoint at once, as a node does
// whose checkpoint reaches the stream before the execution response reaches the client.
inline void ExecuteAndCheckpoint(ScriptedNetwork& network, pv::ExecuteTransactionResponse response) {
  network.handlers[kExecute] = [&network, response](const Bytes& body) -> Result<UnaryReply, CallStatus> {
    auto request = rpc::proto::Decode<pv::ExecuteTransactionRequest>(body);
    network.SendCheckpoint({DigestSent(request.value())});
    return UnaryReply{rpc::proto::Encode(response), {}};
  };
}

struct LogLine {
  runtime::Level level;
  std::string target;
  std::string message;
};

// Records every event while it is installed.
class RecordedLog {
 public:
  RecordedLog() : sink_(std::make_shared<Sink>()) { runtime::SetLogSink(sink_); }
  ~RecordedLog() { runtime::SetLogSink(nullptr); }

  // The messages of the WARN lines of target "sdk", in order.
  std::vector<std::string> SdkWarnings() const {
    std::lock_guard lock(sink_->mutex);
    std::vector<std::string> lines;
    for (const LogLine& line : sink_->lines) {
      if (line.level == runtime::Level::kWarn && line.target == "sdk") lines.push_back(line.message);
    }
    return lines;
  }

 private:
  struct Sink : runtime::LogSink {
    bool Enabled(runtime::Level, std::string_view) const override { return true; }
    void Write(runtime::Level level, std::string_view target, std::string_view message) override {
      std::lock_guard lock(mutex);
      lines.push_back({level, std::string(target), std::string(message)});
    }
    mutable std::mutex mutex;
    std::vector<LogLine> lines;
  };
  std::shared_ptr<Sink> sink_;
};

// A task started on the test's io_context; the test runs the context step by step and watches it.
template <class T>
struct Started {
  std::optional<T> result;
  bool finished = false;
  boost::asio::cancellation_signal cancel;

  void Cancel() { cancel.emit(boost::asio::cancellation_type::terminal); }
};

template <class T>
std::shared_ptr<Started<T>> Start(boost::asio::io_context& io, boost::asio::awaitable<T> task) {
  auto started = std::make_shared<Started<T>>();
  boost::asio::co_spawn(
      io, Optional(std::move(task)),
      boost::asio::bind_cancellation_slot(
          started->cancel.slot(), [started](std::exception_ptr, std::optional<T> result) {
            started->finished = true;
            started->result = std::move(result);
          }));
  return started;
}

// Runs whatever is ready now, without waiting for timers.
inline void Settle(boost::asio::io_context& io) {
  io.restart();
  io.poll();
}

}  // namespace veln::tests
