// The local test network as a child process of a test: `python3 -m localnet --free-ports` started
// from the source tree (tests pass VELN_SOURCE_ROOT, which the dependency that brings this file
// defines), its ports read from the JSON line it prints once it listens, and stopped
// (SIGTERM, then SIGKILL) when the handle goes.
#pragma once

#include <sys/types.h>

#include <map>
#include <optional>
#include <string>

namespace veln::tests {

class LocalnetProcess {
 public:
  // Starts the network and waits for its ports; std::nullopt (with the reason in `error`) when it
  // does not come up within 30 seconds.
  static std::optional<LocalnetProcess> Start(const std::string& source_root, std::string& error);

  LocalnetProcess(LocalnetProcess&& other) noexcept;
  LocalnetProcess& operator=(LocalnetProcess&&) = delete;
  ~LocalnetProcess();

  // "http://127.0.0.1:PORT" of "node", "faucet", "scoring" or "admin".
  std::string Url(const std::string& service) const;
  int Port(const std::string& service) const { return ports_.at(service); }

 private:
  LocalnetProcess(pid_t pid, int stdout_fd, std::map<std::string, int> ports)
      : pid_(pid), stdout_fd_(stdout_fd), ports_(std::move(ports)) {}

  pid_t pid_;
  int stdout_fd_;
  std::map<std::string, int> ports_;
};

}  // namespace veln::tests
