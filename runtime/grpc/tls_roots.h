// The root certificates every TLS connection of the library trusts: Debian's Mozilla set
// (/usr/share/ca-certificates/mozilla), compiled in at build time by scripts/gen_tls_roots.py.
#pragma once

#include <string_view>

namespace veln::runtime::grpc {

// The PEM bundle: every root certificate, in file-name order. Never empty.
std::string_view TlsRootCertificates();

}  // namespace veln::runtime::grpc
