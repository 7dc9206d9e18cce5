/*
 * Provides servers and environment changes that last as long as the object that owns them.
 * TestServer spawns a Python script and waits for one line on its output, which gives the port or
 * the reason it cannot run. The two listeners are sockets inside the test process: one leaves
 * connections in the queue, the other accepts them on a thread and counts accepts and hang-ups
 * under a mutex. The waiting methods sleep on a condition variable that this thread signals.
 */
#include "tests/support/http_test_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

extern char** environ;

namespace veln::proxy_testing {
namespace {

constexpr char kPython[] = "/usr/bin/python3";

// Binds to port zero, so the system picks a free port, and getsockname reads back which one. The
// caller still has to call listen. Failure aborts the process.
int LoopbackSocket(std::uint16_t* port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    std::perror("loopback socket");
    std::abort();
  }
  *port = ntohs(address.sin_port);
  return fd;
}

// Reads one line from the child's output; empty when it ended without one.
std::string ReadLine(int fd) {
  std::string line;
  char c;
  while (read(fd, &c, 1) == 1 && c != '\n') line += c;
  return line;
}

}  // namespace

Result<std::unique_ptr<TestServer>, ServerFailure> TestServer::Start(
    std::vector<std::string> options, const char* script_variable) {
  const char* script = std::getenv(script_variable);
  // The flag true means the test cannot run here and is skipped; false, as for a failed spawn
  // below, makes it fail.
  if (script == nullptr) {
    return Err(ServerFailure{true, std::string(script_variable) + " is not set"});
  }
  if (access(kPython, X_OK) != 0) return Err(ServerFailure{true, "no /usr/bin/python3"});

  int to_child[2];
  int from_child[2];
  if (pipe2(to_child, O_CLOEXEC) != 0 || pipe2(from_child, O_CLOEXEC) != 0) {
    return Err(ServerFailure{false, "pipe: " + std::string(std::strerror(errno))});
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, to_child[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, from_child[1], STDOUT_FILENO);

  std::vector<std::string> args = {kPython, script};
  args.insert(args.end(), options.begin(), options.end());
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);

  pid_t pid;
  const int spawned = posix_spawn(&pid, kPython, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(to_child[0]);
  // The parent must drop its copy of the write end, or ReadLine would wait forever on a child that
  // exits without a line.
  close(from_child[1]);
  if (spawned != 0) {
    close(to_child[1]);
    close(from_child[0]);
    return Err(ServerFailure{false, "spawn: " + std::string(std::strerror(spawned))});
  }
  const std::string line = ReadLine(from_child[0]);
  close(from_child[0]);
  // Made before the line is examined, so each return below that reports a failure also ends and
  // reaps the child. Port 0 is a placeholder until the line is parsed.
  auto server = std::unique_ptr<TestServer>(new TestServer(pid, to_child[1], 0));
  // "PORT 8080" leaves "8080" after the five-character prefix.
  if (line.rfind("PORT ", 0) == 0) {
    server->port_ = static_cast<std::uint16_t>(std::stoi(line.substr(5)));
    return server;
  }
  if (line.rfind("UNAVAILABLE ", 0) == 0) return Err(ServerFailure{true, line.substr(12)});
  return Err(ServerFailure{false, "test server did not start: " + line});
}

TestServer::~TestServer() {
  close(stdin_fd_);
  kill(pid_, SIGTERM);
  // Reaps the child, so no zombie stays behind.
  waitpid(pid_, nullptr, 0);
}

std::string TestServer::http_base() const { return "http://127.0.0.1:" + std::to_string(port_); }

// port_ is written while fd_ is being initialised. It has no initialiser of its own, so the value
// survives; adding one would overwrite it, as port_ is declared after fd_.
SilentListener::SilentListener() : fd_(LoopbackSocket(&port_)) {
  if (listen(fd_, 16) != 0) {
    std::perror("listen");
    std::abort();
  }
}

SilentListener::~SilentListener() { close(fd_); }

bool SilentListener::WasConnected() const {
  pollfd entry{fd_, POLLIN, 0};
  // A listening socket is readable when a connection waits in its queue. The zero time-out makes
  // this an immediate check, and the connection stays queued.
  return poll(&entry, 1, 0) > 0;
}

HoldingListener::HoldingListener() : fd_(LoopbackSocket(&port_)) {
  if (listen(fd_, 16) != 0) {
    std::perror("listen");
    std::abort();
  }
  // Started last, since Serve uses the listening socket at once.
  server_ = std::thread([this] { Serve(); });
}

HoldingListener::~HoldingListener() {
  // The order matters: Serve sees the flag after at most about one poll time-out, and the socket
  // may be closed only after the join, as the thread still polls it.
  stopping_ = true;
  server_.join();
  close(fd_);
}

std::string HoldingListener::http_base() const {
  return "http://127.0.0.1:" + std::to_string(port_);
}

std::size_t HoldingListener::accepted() const {
  std::lock_guard lock(mutex_);
  return accepted_;
}

bool HoldingListener::WaitForAccepted(std::size_t count, std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  // The count is a total since construction and is tested before sleeping, so connections accepted
  // before the call count too.
  return changed_.wait_for(lock, limit, [&] { return accepted_ >= count; });
}

bool HoldingListener::WaitForClosed(std::size_t count, std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, limit, [&] { return closed_ >= count; });
}

// Polls the listening socket and the held connections; a short poll time-out lets the destructor
// end the loop.
void HoldingListener::Serve() {
  std::vector<pollfd> entries{{fd_, POLLIN, 0}};
  while (!stopping_) {
    if (poll(entries.data(), entries.size(), 50) <= 0) continue;
    // Runs from the back so that an erase does not shift entries still to be visited, and stops
    // before index 0, the listening socket.
    for (std::size_t i = entries.size(); i-- > 1;) {
      if (entries[i].revents == 0) continue;
      char buffer[4096];
      // Data is dropped; zero or an error means that the connection is over.
      if (read(entries[i].fd, buffer, sizeof buffer) > 0) continue;
      close(entries[i].fd);
      entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(i));
      std::lock_guard lock(mutex_);
      ++closed_;
      changed_.notify_all();
    }
    // Handled after the held connections, so that a new entry is first looked at with the results
    // of its own poll.
    if (entries[0].revents & POLLIN) {
      const int connection = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (connection < 0) continue;
      entries.push_back({connection, POLLIN, 0});
      std::lock_guard lock(mutex_);
      ++accepted_;
      changed_.notify_all();
    }
  }
  // Connections closed here do not add to closed_, which counts only those that ended while
  // serving.
  for (std::size_t i = 1; i < entries.size(); ++i) close(entries[i].fd);
}

std::string MakeTempDir() {
  std::string pattern = "/tmp/veln_proxy_test_XXXXXX";
  // mkdtemp replaces the X characters in place, so it needs the string's own writable buffer.
  if (mkdtemp(pattern.data()) == nullptr) {
    std::perror("mkdtemp");
    std::abort();
  }
  return pattern;
}

ScopedEnv::ScopedEnv(std::string name, const char* value) : name_(std::move(name)) {
  const char* old = std::getenv(name_.c_str());
  had_value_ = old != nullptr;
  // Copied now, because the setenv or unsetenv below may invalidate the pointer from getenv.
  if (had_value_) old_value_ = old;
  if (value != nullptr) {
    setenv(name_.c_str(), value, 1);
  } else {
    unsetenv(name_.c_str());
  }
}

ScopedEnv::~ScopedEnv() {
  // A variable that was set but empty is restored as empty, not removed.
  if (had_value_) {
    setenv(name_.c_str(), old_value_.c_str(), 1);
  } else {
    unsetenv(name_.c_str());
  }
}

}  // namespace veln::proxy_testing
