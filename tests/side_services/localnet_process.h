// The local test network (localnet/, run by /usr/bin/python3 as a child process on free ports) for
// tests against real services. The project root, where the `localnet` package lies, comes from the
// environment variable VELN_PROJECT_ROOT, which the test build sets.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <string_view>

#include "common/result.h"

namespace veln::tests {

class LocalNet {
 public:
  // Starts the network and waits until every service listens. Fails with the reason.
  static Result<std::unique_ptr<LocalNet>, std::string> Start();

  // Stops the network (SIGTERM) and waits for it to end.
  ~LocalNet();
  LocalNet(const LocalNet&) = delete;
  LocalNet& operator=(const LocalNet&) = delete;

  // "http://127.0.0.1:<port>" of "node", "faucet", "scoring" or "admin".
  std::string url(std::string_view service) const;
  int port(std::string_view service) const;

 private:
  LocalNet(pid_t pid, int stdout_fd, std::string ports_line)
      : pid_(pid), stdout_fd_(stdout_fd), ports_line_(std::move(ports_line)) {}

  pid_t pid_;
  int stdout_fd_;          // kept open so that the network never writes into a closed pipe
  std::string ports_line_;  // {"node": 9000, "faucet": 9123, ...}
};

}  // namespace veln::tests
