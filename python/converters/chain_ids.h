// Address and object-ID texts given as arguments of the transaction methods, alone or in lists.
// Each failure is an ArgumentError carrying the parse error's own text, which the caller sees as a
// ValueError.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "python/converters/argument_error.h"
#include "types/base/address.h"
#include "types/object/object_id.h"

namespace veln::py {

// "0x" and up to 64 hex digits (left-padded with zeros), or exactly 64 bare digits; fails with
// "Unable to parse AccountAddress (must be hex string of length 32)".
Result<types::VelnAddress, ArgumentError> parse_address(std::string_view text);

// 64 hex digits with or without "0x", or "0x" and fewer digits (left-padded); fails with "ObjectID
// hex literal must start with 0x" or "Could not convert from bytes slice".
Result<types::ObjectID, ArgumentError> parse_object_id(std::string_view text);

// Every text in list order; the first that fails ends the parsing with its error.
Result<std::vector<types::VelnAddress>, ArgumentError> parse_addresses(
    std::span<const std::string> texts);
Result<std::vector<types::ObjectID>, ArgumentError> parse_object_ids(
    std::span<const std::string> texts);

}  // namespace veln::py
