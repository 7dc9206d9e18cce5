// A loopback TCP port that refuses connections for as long as the object lives: the socket is bound
// but never listens, so connecting is refused and no other test (or process) can take the port in
// the meantime, as it could take a port whose socket was simply closed.
#pragma once

#include <cstdint>
#include <string>

namespace veln::test_support {

class RefusingPort {
 public:
  RefusingPort();
  ~RefusingPort();
  RefusingPort(const RefusingPort&) = delete;
  RefusingPort& operator=(const RefusingPort&) = delete;

  std::uint16_t port() const { return port_; }
  // "http://127.0.0.1:<port>"
  std::string http_url() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  int fd_;
  std::uint16_t port_;
};

}  // namespace veln::test_support
