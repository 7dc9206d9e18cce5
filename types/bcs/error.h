// The error of the BCS writer and reader: one value whose display text is the whole message.
#pragma once

#include <string>
#include <utility>

namespace veln::types::bcs {

class Error {
 public:
  explicit Error(std::string text) : text_(std::move(text)) {}
  const std::string& message() const { return text_; }
  friend bool operator==(const Error&, const Error&) = default;

 private:
  std::string text_;
};

// Texts shared by the writer and the reader.
inline constexpr std::size_t kMaxContainerDepth = 500;
inline constexpr std::uint32_t kMaxSequenceLength = 2147483647;  // 2^31 - 1

inline Error DepthExceeded(std::string_view container) {
  return Error("exceeded max container depth while entering: " + std::string(container));
}
inline Error SequenceTooLong(std::uint64_t length) {
  return Error("exceeded max sequence length: " + std::to_string(length));
}

}  // namespace veln::types::bcs
