/*
 * Maps object types to their texts and back through one table whose positions are the
 * enumeration's values, so a type added or moved in one must be added or moved in the other.
 */
#include <array>

#include "rpc/types/object.h"

namespace veln::rpc::types::object {
namespace {

// Indexed by the enumeration's value.
constexpr std::array<std::string_view, 4> kObjectTypeNames = {"SystemState", "Coin", "StakedVeln",
                                                              "Target"};

}  // namespace

Result<ObjectType, UnknownObjectType> ObjectTypeFromText(std::string_view text) {
  for (std::size_t i = 0; i < kObjectTypeNames.size(); ++i) {
    // "Coin" matches at index 1, which is the value of ObjectType::kCoin.
    if (text == kObjectTypeNames[i]) return static_cast<ObjectType>(i);
  }
  return Err(UnknownObjectType{std::string(text)});
}

std::string_view ObjectTypeText(ObjectType type) {
  // Expects one of the declared enumerators, because the value is used as an index without a range
  // check.
  return kObjectTypeNames[static_cast<std::size_t>(type)];
}

}  // namespace veln::rpc::types::object
