#include "rpc/transport/grpc/channel.h"

#include <chrono>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <utility>

#include <grpc/grpc.h>
#include <grpcpp/create_channel.h>
#include <grpcpp/generic/generic_stub.h>
#include <grpcpp/security/credentials.h>
#include <grpcpp/support/channel_arguments.h>

#include "rpc/transport/metadata.h"
#include "rpc/transport/grpc/internal/byte_buffer.h"
#include "rpc/transport/grpc/internal/call_spec.h"
#include "rpc/transport/grpc/internal/channel_target.h"
#include "rpc/transport/grpc/internal/connectivity.h"
#include "rpc/transport/grpc/internal/log_routing.h"
#include "rpc/transport/grpc/internal/stream_call.h"
#include "rpc/transport/grpc/internal/unary_call.h"
#include "rpc/transport/grpc/reply_guard/reply_guard.h"
#include "runtime/tls/root_certificates.h"

namespace veln::rpc::transport::grpc {

using internal::CallServerStream;
using internal::CallSpec;
using internal::CallUnary;
using internal::ChannelTarget;
using internal::CheckMetadata;
using internal::ReleaseWhenSettled;
using internal::RouteGrpcLogs;
using internal::TargetFor;
using internal::ToByteBuffer;
using internal::WaitUntilReady;
using reply_guard::ReplyGuard;
using reply_guard::ServerAddress;
using reply_guard::TlsContext;

namespace {

// gRPC serves callback calls from one completion queue shared by every channel, torn down when
// the last channel that used it goes; tearing it down while one of its threads finishes a call
// aborts the process. Short-lived channels make that race common, so one channel that has made a
// call lives as long as the process and keeps the queue up. Like the runtime, nothing of gRPC is
// ever shut down.
struct CallbackQueueAnchor {
  struct Call final : ::grpc::ClientUnaryReactor {
    ::grpc::ClientContext context;
    ::grpc::ByteBuffer request = ToByteBuffer({});
    ::grpc::ByteBuffer reply;
    void OnDone(const ::grpc::Status& /*status*/) override {}
  };

  CallbackQueueAnchor()
      : channel(::grpc::CreateChannel("127.0.0.1:1", ::grpc::InsecureChannelCredentials())),
        stub(channel) {
    // Fails at once (its deadline has passed); making it is what ties the queue to the channel.
    call.context.set_deadline(std::chrono::system_clock::now());
    stub.PrepareUnaryCall(&call.context, "/veln.Anchor/Anchor", ::grpc::StubOptions(),
                          &call.request, &call.reply, &call);
    call.StartCall();
  }

  std::shared_ptr<::grpc::Channel> channel;
  ::grpc::GenericStub stub;
  Call call;
};

void KeepGrpcRunning() {
  [[maybe_unused]] static const bool started = [] {
    grpc_init();
    // In static storage and never destroyed: gRPC is not torn down at exit either.
    alignas(CallbackQueueAnchor) static unsigned char storage[sizeof(CallbackQueueAnchor)];
    new (storage) CallbackQueueAnchor();
    return true;
  }();
}

// How a transport makes its gRPC channel, again whenever the one it has is found failed.
struct ChannelRecipe {
  std::string address;
  ::grpc::ChannelArguments arguments;
};

// One gRPC channel with the stub that calls through it, and the guard it connects to: calls in
// flight hold the link, so the guard's socket stays theirs until they end. A channel left to
// settle (ReleaseWhenSettled) makes no call and sends nothing but its connection preface.
struct Link {
  Link(const ChannelRecipe& recipe, std::shared_ptr<const ReplyGuard> guard)
      : guard(std::move(guard)),
        channel(::grpc::CreateCustomChannel(recipe.address, ::grpc::InsecureChannelCredentials(),
                                            recipe.arguments)),
        stub(channel) {}
  Link(const Link&) = delete;
  Link& operator=(const Link&) = delete;
  ~Link() { ReleaseWhenSettled(channel); }

  const std::shared_ptr<const ReplyGuard> guard;
  const std::shared_ptr<::grpc::Channel> channel;
  ::grpc::GenericStub stub;
};

// A transport over a gRPC channel. A channel whose connection failed stays failed for the whole of
// gRPC's reconnect back-off (up to two minutes), and gRPC reports no end of a renewed attempt while
// it stays in that state; so a readiness check that finds the channel failed replaces it with a
// fresh one (its own connection: channels share no subchannels) and waits for that one's attempt.
// Calls in flight keep the channel they started on open until they end.
//
// gRPC connects to the channel's reply guard, which carries each connection to the server.
class GrpcChannel final : public Transport {
 public:
  GrpcChannel(std::shared_ptr<ReplyGuard> guard, ChannelRecipe recipe, Metadata extra_headers)
      : guard_(std::move(guard)),
        recipe_(std::move(recipe)),
        extra_headers_(std::move(extra_headers)),
        link_(std::make_shared<Link>(recipe_, guard_)) {}

  boost::asio::awaitable<Status<TransportError>> Connect(
      std::optional<std::chrono::milliseconds> timeout) override {
    std::shared_ptr<Link> link = Current();
    if (link->channel->GetState(/*try_to_connect=*/false) == GRPC_CHANNEL_TRANSIENT_FAILURE) {
      link = Renew(link);
    }
    co_return co_await WaitUntilReady(link->channel, timeout);
  }

  boost::asio::awaitable<Result<UnaryReply, CallStatus>> Unary(std::string path, Bytes request,
                                                               CallOptions options) override {
    CallSpec spec = Spec(std::move(path), std::move(request), std::move(options));
    if (std::optional<CallStatus> invalid = CheckMetadata(spec.metadata)) co_return Err(*invalid);
    const std::shared_ptr<Link> link = Current();
    co_return co_await CallUnary(link->stub, std::move(spec));
  }

  boost::asio::awaitable<Result<std::unique_ptr<ReplyStream>, CallStatus>> ServerStream(
      std::string path, Bytes request, CallOptions options) override {
    CallSpec spec = Spec(std::move(path), std::move(request), std::move(options));
    if (std::optional<CallStatus> invalid = CheckMetadata(spec.metadata)) co_return Err(*invalid);
    const std::shared_ptr<Link> link = Current();
    co_return co_await CallServerStream(link->stub, std::move(spec));
  }

 private:
  CallSpec Spec(std::string path, Bytes request, CallOptions options) const {
    guard_->Allow(options.max_reply_bytes);
    return CallSpec{std::move(path), std::move(request),
                    MergeHeaders(std::move(options.metadata), extra_headers_),
                    options.timeout, options.max_reply_bytes};
  }

  std::shared_ptr<Link> Current() const {
    std::lock_guard lock(mutex_);
    return link_;
  }

  // Replaces `failed` unless another call already did; the channel to use either way.
  std::shared_ptr<Link> Renew(const std::shared_ptr<Link>& failed) {
    std::lock_guard lock(mutex_);
    if (link_ == failed) link_ = std::make_shared<Link>(recipe_, guard_);
    return link_;
  }

  const std::shared_ptr<ReplyGuard> guard_;
  const ChannelRecipe recipe_;
  const Metadata extra_headers_;
  mutable std::mutex mutex_;
  std::shared_ptr<Link> link_;
};

// The TLS settings of a channel's connections: the compiled-in roots are read once per process.
std::shared_ptr<const TlsContext> TlsTrusting(std::string_view pem_root_certs) {
  const std::string_view compiled_in = runtime::tls::RootCertificates();
  if (pem_root_certs.data() != compiled_in.data()) return TlsContext::Trusting(pem_root_certs);
  static const std::shared_ptr<const TlsContext> shared = TlsContext::Trusting(compiled_in);
  return shared;
}

::grpc::ChannelArguments Arguments(const ChannelTarget& target, const ChannelOptions& options) {
  ::grpc::ChannelArguments arguments;
  // The calls name the server as they would going to it directly; the guard does the TLS.
  arguments.SetString(GRPC_ARG_DEFAULT_AUTHORITY, target.authority());
  if (target.tls) arguments.SetString(GRPC_ARG_HTTP2_SCHEME, "https");
  if (options.keepalive_interval) {
    arguments.SetInt(GRPC_ARG_KEEPALIVE_TIME_MS, static_cast<int>(options.keepalive_interval->count()));
  }
  if (options.connect_timeout) {
    // gRPC's minimum connect time-out goes by this name.
    arguments.SetInt(GRPC_ARG_MIN_RECONNECT_BACKOFF_MS,
                     static_cast<int>(options.connect_timeout->count()));
  }
  // Each call enforces its own reply limit, with its own status, and the reply guard refuses larger
  // messages before gRPC gathers them. gRPC's own limit would not bound memory: this gRPC
  // assembles a whole message before it measures it.
  arguments.SetMaxReceiveMessageSize(-1);
  // Connections go straight to the URL's host, whatever proxy variables the environment holds.
  arguments.SetInt(GRPC_ARG_ENABLE_HTTP_PROXY, 0);
  // Each channel has its own connection, so a fresh channel makes a fresh attempt.
  arguments.SetInt(GRPC_ARG_USE_LOCAL_SUBCHANNEL_POOL, 1);
  return arguments;
}

}  // namespace

ChannelOptions FullNodeChannelOptions() {
  return ChannelOptions{std::chrono::seconds(5), std::chrono::seconds(5), {}};
}

Result<std::shared_ptr<Transport>, TransportError> OpenChannel(std::string_view url,
                                                               ChannelOptions options) {
  return OpenChannelTrusting(url, std::move(options), runtime::tls::RootCertificates());
}

Result<std::shared_ptr<Transport>, TransportError> OpenChannelTrusting(
    std::string_view url, ChannelOptions options, std::string_view pem_root_certs) {
  KeepGrpcRunning();
  RouteGrpcLogs();
  VELN_TRY(const ChannelTarget target, TargetFor(url));
  ServerAddress server{target.bare_host(), target.port, nullptr};
  if (target.tls) {
    server.tls = TlsTrusting(pem_root_certs);
    if (!server.tls) {
      return Err(TransportError{TransportError::Kind::kTransport, "TLS set-up failed"});
    }
  }
  Result<std::unique_ptr<ReplyGuard>, std::string> guard = ReplyGuard::Start(std::move(server));
  if (!guard.ok()) {
    return Err(TransportError{TransportError::Kind::kTransport, "reply guard: " + guard.error()});
  }
  ChannelRecipe recipe{(*guard)->target(), Arguments(target, options)};
  return std::shared_ptr<Transport>(std::make_shared<GrpcChannel>(
      std::move(*guard), std::move(recipe), std::move(options.extra_headers)));
}

}  // namespace veln::rpc::transport::grpc
