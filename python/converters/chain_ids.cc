/*
 * Parses address and object-ID texts, singly or in lists. The single parsers call the type's
 * from_str and carry its message into an ArgumentError; the list parsers apply them to each text
 * through ParseEach.
 */
#include "python/converters/chain_ids.h"

namespace veln::py {
namespace {

// An empty list succeeds with an empty vector, and duplicates are kept. On failure the ids parsed
// so far are dropped, and the error passes on without the position of the text.
template <class Id, class Parse>
Result<std::vector<Id>, ArgumentError> ParseEach(std::span<const std::string> texts, Parse parse) {
  std::vector<Id> ids;
  ids.reserve(texts.size());
  for (const std::string& text : texts) {
    VELN_TRY(Id id, parse(text));
    ids.push_back(id);
  }
  return ids;
}

}  // namespace

Result<types::VelnAddress, ArgumentError> parse_address(std::string_view text) {
  auto address = types::VelnAddress::from_str(text);
  if (!address.ok()) return Err(ArgumentError{address.error().message()});
  return address.value();
}

Result<types::ObjectID, ArgumentError> parse_object_id(std::string_view text) {
  auto id = types::ObjectID::from_str(text);
  if (!id.ok()) return Err(ArgumentError{id.error().message()});
  return id.value();
}

Result<std::vector<types::VelnAddress>, ArgumentError> parse_addresses(
    std::span<const std::string> texts) {
  return ParseEach<types::VelnAddress>(texts, parse_address);
}

Result<std::vector<types::ObjectID>, ArgumentError> parse_object_ids(
    std::span<const std::string> texts) {
  return ParseEach<types::ObjectID>(texts, parse_object_id);
}

}  // namespace veln::py
