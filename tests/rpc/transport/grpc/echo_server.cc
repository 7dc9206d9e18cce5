/*
 * Runs a gRPC server inside the test process, on loopback, that answers calls on raw byte buffers
 * without generated service code. The generic service makes one Reactor per call, which reads a
 * single request and picks its behaviour from the method name: a reply, a run of numbered
 * messages, or a chosen status. Methods that hang report this through the test's callback and
 * leave the call open until it is cancelled. gRPC runs these hooks on its own threads, so a mutex
 * guards the callback and the cancel count, and an atomic flag guards each call's finish.
 */
#include "tests/rpc/transport/grpc/echo_server.h"

#include <atomic>
#include <string_view>
#include <utility>

#include <grpcpp/server_builder.h>
#include <grpcpp/support/server_callback.h>

namespace veln::tests {

namespace {

// A message may arrive in several slices, which are joined here; an invalid buffer or a failed
// dump gives an empty string.
std::string Text(const ::grpc::ByteBuffer& buffer) {
  std::vector<::grpc::Slice> slices;
  std::string text;
  if (!buffer.Valid() || !buffer.Dump(&slices).ok()) return text;
  for (const ::grpc::Slice& slice : slices) text.append(slice.begin(), slice.end());
  return text;
}

::grpc::ByteBuffer Buffer(const std::string& text) {
  ::grpc::Slice slice(text);
  return ::grpc::ByteBuffer(&slice, 1);
}

// The result points into path and must not outlive it; the Reactor copies it into a string. A path
// without the prefix gives an empty name, which ends as an unknown method.
std::string_view MethodOf(const std::string& path) {
  constexpr std::string_view kPrefix = "/test.Echo/";
  return std::string_view(path).starts_with(kPrefix) ? std::string_view(path).substr(kPrefix.size())
                                                     : std::string_view();
}

// Owns itself and is deleted in OnDone. The buffers are members because a started read or write
// uses them until its hook is called.
class Reactor final : public ::grpc::ServerGenericBidiReactor {
 public:
  Reactor(EchoServer& server, ::grpc::GenericCallbackServerContext* context)
      : server_(server), context_(context), method_(MethodOf(context->method())) {
    StartRead(&request_);
  }

  void OnReadDone(bool ok) override {
    // The client ended its side, or the call broke off, before a message came.
    if (!ok) return FinishOnce(::grpc::Status(::grpc::StatusCode::INVALID_ARGUMENT, "no request"));
    const std::string request = Text(request_);
    if (method_ == "Echo") {
      // Must come before the write, which sends the headers along with the first message.
      context_->AddInitialMetadata("x-server-header", "hello");
      context_->AddTrailingMetadata("x-trailer", "bye");
      return Reply(request);
    }
    if (method_ == "Headers") return Reply(Headers());
    if (method_ == "Fail") {
      return FinishOnce(::grpc::Status(::grpc::StatusCode::NOT_FOUND, "missing (here)", request));
    }
    if (method_ == "Empty") return FinishOnce(::grpc::Status::OK);
    if (method_ == "Big") return Reply(std::string(std::stoul(request), 'x'));
    // Neither writes nor finishes, so the call stays open until OnCancel.
    if (method_ == "Hang") return server_.ReportHang();
    // Covers "Stream", "StreamFail" and "StreamThenHang", which differ only in what WriteNext does
    // after the last message.
    if (method_.starts_with("Stream")) {
      remaining_ = std::stoi(request);
      return WriteNext();
    }
    FinishOnce(::grpc::Status(::grpc::StatusCode::UNIMPLEMENTED, "unknown method"));
  }

  void OnWriteDone(bool ok) override {
    if (!ok) return;  // cancelled; OnCancel finishes
    // The next write starts only when the last one is done, as gRPC allows one at a time and
    // reply_ is reused.
    if (method_.starts_with("Stream")) return WriteNext();
    FinishOnce(::grpc::Status::OK);
  }

  // Finishing is needed here too: OnDone, and with it the delete, does not come before Finish.
  void OnCancel() override {
    server_.CountCancelled();
    FinishOnce(::grpc::Status::CANCELLED);
  }

  void OnDone() override { delete this; }

 private:
  void Reply(const std::string& body) {
    reply_ = Buffer(body);
    StartWrite(&reply_);
  }

  // For "StreamFail" with request "2" it sends "message 0" and "message 1", and the third pass
  // finishes with ABORTED.
  void WriteNext() {
    if (sent_ < remaining_) {
      reply_ = Buffer("message " + std::to_string(sent_++));
      StartWrite(&reply_);
    } else if (method_ == "StreamFail") {
      FinishOnce(::grpc::Status(::grpc::StatusCode::ABORTED, "stream broke"));
    } else if (method_ == "StreamThenHang") {
      server_.ReportHang();
    } else {
      FinishOnce(::grpc::Status::OK);
    }
  }

  std::string Headers() const {
    std::string lines;
    for (const auto& [name, value] : context_->client_metadata()) {
      // Metadata names and values are not zero-terminated, so their lengths are passed.
      const std::string key(name.data(), name.size());
      if (key.starts_with("x-")) lines += key + "=" + std::string(value.data(), value.size()) + "\n";
    }
    return lines;
  }

  // OnCancel can run alongside the read and write hooks, and Finish may be called only once;
  // exchange lets the first caller through.
  void FinishOnce(const ::grpc::Status& status) {
    if (!finished_.exchange(true)) Finish(status);
  }

  EchoServer& server_;
  ::grpc::GenericCallbackServerContext* context_;
  const std::string method_;
  ::grpc::ByteBuffer request_;
  ::grpc::ByteBuffer reply_;
  // The total asked for; it is not counted down, sent_ climbs to it.
  int remaining_ = 0;
  int sent_ = 0;
  std::atomic<bool> finished_ = false;
};

}  // namespace

class EchoServer::Service final : public ::grpc::CallbackGenericService {
 public:
  explicit Service(EchoServer& server) : server_(server) {}

  ::grpc::ServerGenericBidiReactor* CreateReactor(
      ::grpc::GenericCallbackServerContext* context) override {
    // gRPC does not free the reactor; OnDone does.
    return new Reactor(server_, context);
  }

 private:
  EchoServer& server_;
};

EchoServer::EchoServer(std::shared_ptr<::grpc::ServerCredentials> credentials)
    : service_(std::make_unique<Service>(*this)) {
  ::grpc::ServerBuilder builder;
  // Port 0 asks for a free port, and port_ is filled in by BuildAndStart below. Null credentials
  // mean plain text.
  builder.AddListeningPort("127.0.0.1:0",
                           credentials ? credentials : ::grpc::InsecureServerCredentials(), &port_);
  builder.RegisterCallbackGenericService(service_.get());
  server_ = builder.BuildAndStart();
}

// Calls still open are cancelled at once.
EchoServer::~EchoServer() { server_->Shutdown(std::chrono::system_clock::now()); }

std::string EchoServer::url(const std::string& scheme, const std::string& host) const {
  return scheme + "://" + host + ":" + std::to_string(port_);
}

void EchoServer::OnHang(std::function<void()> callback) {
  std::lock_guard lock(mutex_);
  on_hang_ = std::move(callback);
}

// The callback is copied under the lock and called after its release, so it may itself call OnHang
// or cancelled_calls without a deadlock.
void EchoServer::ReportHang() {
  std::function<void()> callback;
  {
    std::lock_guard lock(mutex_);
    callback = on_hang_;
  }
  if (callback) callback();
}

int EchoServer::cancelled_calls() const {
  std::lock_guard lock(mutex_);
  return cancelled_;
}

void EchoServer::CountCancelled() {
  std::lock_guard lock(mutex_);
  ++cancelled_;
}

}  // namespace veln::tests
