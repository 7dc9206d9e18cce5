#include "rpc/transport/grpc/internal/stream_call.h"

#include <mutex>
#include <optional>
#include <utility>

#include <boost/asio/async_result.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <grpcpp/support/client_callback.h>

#include "rpc/transport/reply_status.h"
#include "rpc/transport/grpc/internal/byte_buffer.h"
#include "rpc/transport/grpc/internal/call_status.h"
#include "rpc/transport/grpc/internal/completion.h"

namespace veln::rpc::transport::grpc::internal {

using StartResult = Result<std::unique_ptr<ReplyStream>, CallStatus>;
using Started = Status<CallStatus>;
using NextResult = Result<std::optional<Bytes>, CallStatus>;

namespace {

// The reactor of one call: the request is written as the only message, then messages are read one
// per Next(). It owns itself from Start until gRPC reports the call done (OnDone); the reader holds
// it too. A gRPC hold keeps the call from ending while another read may still be started; it is
// released once no read will follow (the stream ended, the call failed, a message was refused or
// the reader was dropped). gRPC may run callbacks inline in StartRead, TryCancel and RemoveHold, so
// none of them is called with the mutex held.
class StreamCall final : public ::grpc::ClientBidiReactor<::grpc::ByteBuffer, ::grpc::ByteBuffer>,
                         public std::enable_shared_from_this<StreamCall> {
 public:
  explicit StreamCall(CallSpec spec)
      : spec_(std::move(spec)), request_(ToByteBuffer(spec_.request)) {
    PrepareContext(context_, spec_);
  }

  void Start(::grpc::GenericStub& stub, Completion<Started> completion) {
    start_.emplace(std::move(completion));
    start_->OnCancel(Canceller{weak_from_this()});
    self_ = shared_from_this();
    stub.PrepareBidiStreamingCall(&context_, spec_.path, ::grpc::StubOptions(), this);
    AddHold();
    StartWriteLast(&request_, ::grpc::WriteOptions());
    StartCall();
  }

  void Next(Completion<NextResult> completion) {
    std::unique_lock lock(mutex_);
    if (end_) {
      NextResult end = *end_;
      lock.unlock();
      std::move(completion).Deliver(std::move(end));
      return;
    }
    next_.emplace(std::move(completion));
    next_->OnCancel(Canceller{weak_from_this()});
    const bool read = holding_;  // otherwise the call is ending and OnDone delivers
    lock.unlock();
    if (read) StartRead(&incoming_);
  }

  void Cancel() { context_.TryCancel(); }

  // Cancels the call unless it has ended, and starts no further read.
  void Abandon() {
    Cancel();
    ReleaseHold();
  }

  void OnReadInitialMetadataDone(bool ok) override {
    std::unique_lock lock(mutex_);
    headers_received_ = ok;
    if (!ok) {  // the call failed; OnDone reports it
      lock.unlock();
      ReleaseHold();
      return;
    }
    std::optional<Completion<Started>> start = std::exchange(start_, std::nullopt);
    lock.unlock();
    std::move(*start).Deliver(Started());
  }

  void OnReadDone(bool ok) override {
    if (!ok) {  // no further message; OnDone reports the end
      ReleaseHold();
      return;
    }
    if (incoming_.Length() > spec_.max_reply_bytes) {
      {
        std::lock_guard lock(mutex_);
        too_large_ = incoming_.Length();
      }
      Abandon();
      return;
    }
    Bytes message = ToBytes(incoming_);
    incoming_.Clear();
    std::unique_lock lock(mutex_);
    std::optional<Completion<NextResult>> next = std::exchange(next_, std::nullopt);
    lock.unlock();
    std::move(*next).Deliver(std::optional<Bytes>(std::move(message)));
  }

  void OnDone(const ::grpc::Status& status) override {
    const std::shared_ptr<StreamCall> last_reference = std::move(self_);
    std::unique_lock lock(mutex_);
    end_ = End(status);
    std::optional<Completion<Started>> start = std::exchange(start_, std::nullopt);
    std::optional<Completion<NextResult>> next = std::exchange(next_, std::nullopt);
    const NextResult end = *end_;
    lock.unlock();
    if (start) {
      // A call that ends before its headers fails to start; one that ends with OK starts as an
      // ended stream.
      std::move(*start).Deliver(end.ok() ? Started() : Started(Err(end.error())));
    }
    if (next) std::move(*next).Deliver(end);
  }

 private:

  void ReleaseHold() {
    {
      std::lock_guard lock(mutex_);
      if (!std::exchange(holding_, false)) return;
    }
    RemoveHold();
  }

  // What a cancellation of the awaiting coroutine does.
  struct Canceller {
    std::weak_ptr<StreamCall> call;
    void operator()() const {
      if (std::shared_ptr<StreamCall> live = call.lock()) live->Cancel();
    }
  };

  NextResult End(const ::grpc::Status& status) const {
    Metadata metadata = ResponseMetadata(context_, headers_received_);
    if (too_large_) return Err(ReplyTooLarge(*too_large_, spec_.max_reply_bytes, std::move(metadata)));
    if (!status.ok()) return Err(FromGrpc(status, std::move(metadata), spec_.max_reply_bytes));
    return std::optional<Bytes>();
  }

  const CallSpec spec_;
  ::grpc::ClientContext context_;
  ::grpc::ByteBuffer request_;
  ::grpc::ByteBuffer incoming_;

  std::mutex mutex_;
  bool headers_received_ = false;
  bool holding_ = true;
  std::optional<std::size_t> too_large_;  // size of a refused message
  std::optional<NextResult> end_;         // set when gRPC is done with the call
  std::optional<Completion<Started>> start_;
  std::optional<Completion<NextResult>> next_;
  std::shared_ptr<StreamCall> self_;
};

// What the caller holds. Dropping it cancels the call unless it has ended.
class StreamReader final : public ReplyStream {
 public:
  explicit StreamReader(std::shared_ptr<StreamCall> call) : call_(std::move(call)) {}
  ~StreamReader() override { call_->Abandon(); }

  boost::asio::awaitable<NextResult> Next() override {
    co_return co_await boost::asio::async_initiate<const boost::asio::use_awaitable_t<>&,
                                                   void(NextResult)>(
        [call = call_.get()](auto handler) { call->Next(Completion<NextResult>(std::move(handler))); },
        boost::asio::use_awaitable);
  }

 private:
  std::shared_ptr<StreamCall> call_;
};

}  // namespace

boost::asio::awaitable<StartResult> CallServerStream(::grpc::GenericStub& stub, CallSpec spec) {
  auto call = std::make_shared<StreamCall>(std::move(spec));
  Started started = co_await boost::asio::async_initiate<const boost::asio::use_awaitable_t<>&,
                                                         void(Started)>(
      [&stub, call = call.get()](auto handler) {
        call->Start(stub, Completion<Started>(std::move(handler)));
      },
      boost::asio::use_awaitable);
  if (!started.ok()) co_return Err(std::move(started).error());
  co_return std::unique_ptr<ReplyStream>(std::make_unique<StreamReader>(std::move(call)));
}

}  // namespace veln::rpc::transport::grpc::internal
