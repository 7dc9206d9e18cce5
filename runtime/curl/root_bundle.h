// The public root certificates that TLS connections of the HTTP client trust, and nothing else:
// Debian's Mozilla set, compiled in at build time (generate_root_bundle.py). Neither environment
// variables nor the operating system's store add to them.
#pragma once

#include <cstddef>
#include <string_view>

namespace veln::runtime::curl {

// The certificates as concatenated PEM text.
std::string_view CompiledInRootCertificates();

// How many certificates the text holds.
extern const std::size_t kCompiledInRootCount;

}  // namespace veln::runtime::curl
