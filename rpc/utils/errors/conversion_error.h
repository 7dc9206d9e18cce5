// The two errors of the step from protocol value types to domain records: ConversionError for a
// validator committee whose keys or addresses do not parse, SdkTypeConversionError for the rest.
#pragma once

#include <string>
#include <utility>

namespace veln::rpc::utils {

class ConversionError {
 public:
  enum class Kind { kInvalidAuthorityKey, kInvalidProtocolKey, kInvalidNetworkKey, kInvalidMultiaddr };

  ConversionError(Kind kind, std::string text) : kind_(kind), text_(std::move(text)) {}

  Kind kind() const { return kind_; }
  const std::string& text() const { return text_; }
  // "Invalid authority key: {}", "Invalid protocol key: {}", "Invalid network key: {}" or
  // "Invalid multiaddr: {}" with the carried text.
  std::string message() const;
  // `InvalidAuthorityKey("...")` and so on.
  std::string debug_string() const;

  bool operator==(const ConversionError&) const = default;

 private:
  Kind kind_;
  std::string text_;
};

class SdkTypeConversionError {
 public:
  explicit SdkTypeConversionError(std::string text) : text_(std::move(text)) {}

  // The text, unchanged.
  const std::string& message() const { return text_; }
  // `SdkTypeConversionError("...")`.
  std::string debug_string() const;

  bool operator==(const SdkTypeConversionError&) const = default;

 private:
  std::string text_;
};

}  // namespace veln::rpc::utils
