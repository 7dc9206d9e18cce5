// Test helpers: the HTTP/2 test server (h2_server.py) and the tunnelling proxy (connect_proxy.py),
// run by /usr/bin/python3 as child processes, and a loopback socket that silently holds
// connections. The scripts' paths come from the environment variables VELN_PROXY_TEST_SERVER and
// VELN_PROXY_TEST_CONNECT_PROXY, which the test build sets.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/result.h"

namespace veln::proxy_testing {

struct ServerFailure {
  bool unavailable;  // no interpreter or a missing Python package: the test is skipped
  std::string message;
};

class TestServer {
 public:
  // Starts the script whose path the environment variable `script` holds (h2_server.py by
  // default, or connect_proxy.py) with the given options and waits until it listens.
  static Result<std::unique_ptr<TestServer>, ServerFailure> Start(
      std::vector<std::string> options, const char* script = "VELN_PROXY_TEST_SERVER");

  ~TestServer();
  TestServer(const TestServer&) = delete;
  TestServer& operator=(const TestServer&) = delete;

  std::uint16_t port() const { return port_; }
  // "http://127.0.0.1:<port>"
  std::string http_base() const;

 private:
  TestServer(pid_t pid, int stdin_fd, std::uint16_t port)
      : pid_(pid), stdin_fd_(stdin_fd), port_(port) {}

  pid_t pid_;
  int stdin_fd_;  // closing it tells the server to exit
  std::uint16_t port_;
};

// A loopback socket that listens but never accepts, to tell whether a client tried to connect.
class SilentListener {
 public:
  SilentListener();
  ~SilentListener();
  SilentListener(const SilentListener&) = delete;
  SilentListener& operator=(const SilentListener&) = delete;

  std::uint16_t port() const { return port_; }
  // Whether a connection is waiting to be accepted.
  bool WasConnected() const;

 private:
  int fd_;
  std::uint16_t port_;
};

// A loopback socket that accepts every connection and holds it open without ever answering,
// reading and dropping what the client sends, so that a test can tell when the client hangs up.
class HoldingListener {
 public:
  HoldingListener();
  ~HoldingListener();
  HoldingListener(const HoldingListener&) = delete;
  HoldingListener& operator=(const HoldingListener&) = delete;

  // "http://127.0.0.1:<port>"
  std::string http_base() const;
  std::size_t accepted() const;
  // Wait until that many connections were accepted, or closed by the client; false when `limit`
  // passed first.
  bool WaitForAccepted(std::size_t count, std::chrono::milliseconds limit);
  bool WaitForClosed(std::size_t count, std::chrono::milliseconds limit);

 private:
  void Serve();

  int fd_;
  std::uint16_t port_;
  std::atomic<bool> stopping_{false};
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::size_t accepted_ = 0;
  std::size_t closed_ = 0;
  std::thread server_;
};

// A fresh temporary directory (left for the system to clean).
std::string MakeTempDir();

// Sets an environment variable for the life of the object, then restores the old value.
class ScopedEnv {
 public:
  ScopedEnv(std::string name, const char* value);  // nullptr unsets
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  bool had_value_;
  std::string old_value_;
};

}  // namespace veln::proxy_testing

// Starts a TestServer into `server` (a std::unique_ptr<TestServer>); skips the test when the server
// cannot run here and fails it on other errors.
#define VELN_START_TEST_SERVER(server, ...)                                     \
  do {                                                                          \
    auto started = ::veln::proxy_testing::TestServer::Start(__VA_ARGS__);       \
    if (!started.ok()) {                                                        \
      if (started.error().unavailable) GTEST_SKIP() << started.error().message; \
      FAIL() << started.error().message;                                        \
    }                                                                           \
    server = std::move(started).value();                                        \
  } while (0)
