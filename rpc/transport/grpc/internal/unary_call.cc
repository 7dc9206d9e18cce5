/*
 * Runs a unary gRPC call as a reactor that keeps itself alive, and hands its outcome to the
 * waiting coroutine. CallUnary builds the reactor and starts it once the coroutine's handler
 * exists; gRPC then fills the reply buffer and calls OnDone, which folds status, metadata and
 * reply into one result. Context and buffers are members because gRPC uses them until OnDone.
 */
#include "rpc/transport/grpc/internal/unary_call.h"

#include <atomic>
#include <memory>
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

using UnaryResult = Result<UnaryReply, CallStatus>;

namespace {

// The reactor of one call. It owns itself from Start until gRPC reports the call done (OnDone);
// a pending cancellation only holds it weakly.
class UnaryCall final : public ::grpc::ClientUnaryReactor {
 public:
  explicit UnaryCall(CallSpec spec) : spec_(std::move(spec)), request_(ToByteBuffer(spec_.request)) {
    PrepareContext(context_, spec_);
  }

  void Start(::grpc::GenericStub& stub, std::shared_ptr<UnaryCall> self,
             Completion<UnaryResult> completion) {
    completion_.emplace(std::move(completion));
    // The aliasing pointer points at context_ but shares the reactor's reference count, so a
    // cancellation that comes after the reactor is gone fails to lock and does nothing.
    completion_->OnCancel(
        [context = std::weak_ptr<::grpc::ClientContext>(
             std::shared_ptr<::grpc::ClientContext>(self, &context_))] {
          if (std::shared_ptr<::grpc::ClientContext> live = context.lock()) live->TryCancel();
        });
    // Must be set before StartCall, as OnDone may run on another thread from then on.
    self_ = std::move(self);
    stub.PrepareUnaryCall(&context_, spec_.path, ::grpc::StubOptions(), &request_, &reply_, this);
    StartCall();
  }

  void OnReadInitialMetadataDone(bool ok) override { headers_received_ = ok; }

  void OnDone(const ::grpc::Status& status) override {
    // Holding the self-reference in a local breaks the ownership cycle yet keeps the reactor alive
    // until Deliver has returned.
    const std::shared_ptr<UnaryCall> last_reference = std::move(self_);
    std::move(*completion_).Deliver(Outcome(status));
  }

 private:
  UnaryResult Outcome(const ::grpc::Status& status) const {
    Metadata metadata = ResponseMetadata(context_, headers_received_);
    if (!status.ok()) return Err(FromGrpc(status, std::move(metadata), spec_.max_reply_bytes));
    if (!reply_.Valid()) return Err(MissingResponseMessage(std::move(metadata)));
    // A reply of exactly the limit passes: with a limit of 100, 101 bytes are refused, before
    // ToBytes runs.
    if (reply_.Length() > spec_.max_reply_bytes) {
      return Err(ReplyTooLarge(reply_.Length(), spec_.max_reply_bytes, std::move(metadata)));
    }
    return UnaryReply{ToBytes(reply_), std::move(metadata)};
  }

  const CallSpec spec_;
  ::grpc::ClientContext context_;
  ::grpc::ByteBuffer request_;
  ::grpc::ByteBuffer reply_;
  std::atomic<bool> headers_received_ = false;
  std::optional<Completion<UnaryResult>> completion_;
  std::shared_ptr<UnaryCall> self_;
};

}  // namespace

boost::asio::awaitable<UnaryResult> CallUnary(::grpc::GenericStub& stub, CallSpec spec) {
  auto call = std::make_shared<UnaryCall>(std::move(spec));
  co_return co_await boost::asio::async_initiate<const boost::asio::use_awaitable_t<>&,
                                                 void(UnaryResult)>(
      [&stub, &call](auto handler) {
        call->Start(stub, call, Completion<UnaryResult>(std::move(handler)));
      },
      boost::asio::use_awaitable);
}

}  // namespace veln::rpc::transport::grpc::internal
