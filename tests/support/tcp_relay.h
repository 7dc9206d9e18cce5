// A loopback TCP relay that stands for a service which goes away and comes back: it listens on one
// port for its whole life (so the port cannot be taken meanwhile) and forwards each connection to
// the backend port it is given. Without a backend, or when the backend refuses, it closes the
// accepted connection at once, as a service that is down would. Runs on a thread of its own.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace veln::tests {

class TcpRelay {
 public:
  TcpRelay();
  ~TcpRelay();
  TcpRelay(const TcpRelay&) = delete;
  TcpRelay& operator=(const TcpRelay&) = delete;

  std::uint16_t port() const;
  // "http://127.0.0.1:<port>"
  std::string url() const;

  // New connections go to 127.0.0.1:`backend`; 0 closes them at once.
  void SetBackend(std::uint16_t backend);
  // Closes every connection relayed so far.
  void DropConnections();

 private:
  class State;
  std::shared_ptr<State> state_;
};

}  // namespace veln::tests
