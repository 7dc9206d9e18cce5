// The root certificates every TLS connection of the library trusts, and nothing else: Debian's
// Mozilla set (/usr/share/ca-certificates/mozilla), compiled in at build time by
// gen_root_certificates.py. Neither environment variables nor the operating system's store add to
// them. The gRPC channels and the HTTP client of the validator proxies share this one bundle.
#pragma once

#include <string_view>

namespace veln::runtime::tls {

// The PEM bundle: every root certificate, in file-name order. Never empty.
std::string_view RootCertificates();

}  // namespace veln::runtime::tls
