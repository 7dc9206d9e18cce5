// The private test authority and the server certificate made at build time (make_test_certs.py),
// in the folder that VELN_GRPC_TEST_CERTS names: "ca.pem", "server.pem", "server.key".
#pragma once

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace veln::tests {

inline std::string TestCertPath(const std::string& name) {
  return std::string(std::getenv("VELN_GRPC_TEST_CERTS")) + "/" + name;
}

inline std::string ReadTestCert(const std::string& name) {
  std::ifstream in(TestCertPath(name), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace veln::tests
