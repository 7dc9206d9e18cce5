// DecodeError: why a protobuf message could not be decoded, with the chain of enclosing fields.
// Its text is what callers pass on unchanged (as the message of an Internal status, up to Python):
// "failed to decode Protobuf message: " then one "Message.field: " entry per enclosing field,
// innermost first, then the description.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace veln::rpc::proto {

// One enclosing field of a decode failure. The names point into the static message tables.
struct DecodePathEntry {
  std::string_view message;
  std::string_view field;

  bool operator==(const DecodePathEntry&) const = default;
};

struct DecodeError {
  std::string description;
  std::vector<DecodePathEntry> path;  // innermost first

  explicit DecodeError(std::string text = {}) : description(std::move(text)) {}

  // Called by each enclosing message on the way up, so the innermost entry comes first.
  void AddPath(std::string_view message, std::string_view field) {
    path.push_back({message, field});
  }

  std::string message() const;

  bool operator==(const DecodeError&) const = default;
};

}  // namespace veln::rpc::proto
