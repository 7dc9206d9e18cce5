// An in-process gRPC server for the transport tests, on 127.0.0.1 and a free port. Its generic
// service "test.Echo" answers each call after reading one request message:
//   Echo            the request back; header "x-server-header: hello", trailer "x-trailer: bye"
//   Headers         "name=value\n" for every request header whose name starts with "x-"
//   Fail            status NOT_FOUND "missing (here)" with the request as binary details
//   Empty           status OK without a message
//   Big             a reply of as many bytes as the request's decimal text says
//   Stream          as many messages "message <i>" as the request's decimal text says, then OK
//   StreamFail      the same, then status ABORTED "stream broke"
//   StreamThenHang  the same, then nothing until the client cancels
//   Hang            nothing until the client cancels
// Calls that wait for the client report it through the hang callback first.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include <grpcpp/generic/async_generic_service.h>
#include <grpcpp/security/server_credentials.h>
#include <grpcpp/server.h>

namespace veln::tests {

class EchoServer {
 public:
  // Starts plain-text, or with TLS when `credentials` are given.
  explicit EchoServer(std::shared_ptr<::grpc::ServerCredentials> credentials = nullptr);
  ~EchoServer();

  int port() const { return port_; }
  std::string url(const std::string& scheme = "http", const std::string& host = "127.0.0.1") const;

  // Called, on a gRPC thread, when a call starts waiting for the client's cancellation.
  void OnHang(std::function<void()> callback);
  void ReportHang();

  // Number of calls the server has seen cancelled by the client.
  int cancelled_calls() const;
  void CountCancelled();

 private:
  class Service;

  std::unique_ptr<Service> service_;
  std::unique_ptr<::grpc::Server> server_;
  int port_ = 0;
  mutable std::mutex mutex_;
  std::function<void()> on_hang_;
  int cancelled_ = 0;
};

}  // namespace veln::tests
