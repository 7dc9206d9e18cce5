// Where the BCS writer puts its bytes: a growing byte buffer, or a Blake2b-256 state so that a
// digest is computed over exactly the bytes that would be written, without a buffer in between.
#pragma once

#include <sodium.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace veln::types::bcs {

class Sink {
 public:
  virtual ~Sink() = default;
  virtual void Append(std::span<const std::uint8_t> bytes) = 0;
};

class ByteSink final : public Sink {
 public:
  void Append(std::span<const std::uint8_t> bytes) override {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  }
  std::vector<std::uint8_t>& bytes() { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
};

using Hash32 = std::array<std::uint8_t, 32>;

// Blake2b with a 32-byte output, no key, salt or personalisation.
class Blake2b256Sink final : public Sink {
 public:
  Blake2b256Sink() { crypto_generichash_init(&state_, nullptr, 0, 32); }
  void Append(std::span<const std::uint8_t> bytes) override {
    crypto_generichash_update(&state_, bytes.data(), bytes.size());
  }
  void Append(std::string_view text) {
    Append({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
  }
  Hash32 Finish() {
    Hash32 out{};
    crypto_generichash_final(&state_, out.data(), out.size());
    return out;
  }

 private:
  crypto_generichash_state state_;
};

}  // namespace veln::types::bcs
