/*
 * Renders domain identifiers, object references and times in the forms that node messages use; the
 * list functions keep order and length.
 */
#include "rpc/utils/into_messages/message_forms.h"

namespace veln::rpc::utils {

std::string ObjectIdAsAddressText(const ::veln::types::ObjectID& id) {
  // Goes through VelnAddress to get the address form of the text, using the same bytes.
  return ::veln::types::VelnAddress(id.bytes()).to_hex();
}

std::vector<std::string> AddressTexts(const std::vector<::veln::types::VelnAddress>& addresses) {
  std::vector<std::string> texts;
  texts.reserve(addresses.size());
  for (const auto& address : addresses) texts.push_back(address.to_hex());
  return texts;
}

proto::veln::ObjectReference ToObjectReferenceMessage(const ::veln::types::ObjectRef& reference) {
  // The names bind by position: ID, version, digest.
  const auto& [id, version, digest] = reference;
  return proto::veln::ObjectReference{.object_id = ObjectIdAsAddressText(id),
                                      .version = version.value,
                                      .digest = digest.to_base58()};
}

std::vector<proto::veln::ObjectReference> ToObjectReferenceMessages(
    const std::vector<::veln::types::ObjectRef>& references) {
  std::vector<proto::veln::ObjectReference> messages;
  messages.reserve(references.size());
  for (const auto& reference : references) messages.push_back(ToObjectReferenceMessage(reference));
  return messages;
}

// For example 1234 ms becomes 1 second and 234,000,000 nanoseconds. The remainder is at most 999,
// so nanos stays below one second and fits 32 bits.
proto::Timestamp TimestampFromMillis(std::uint64_t milliseconds) {
  // At most 2^64 / 1000 seconds, well inside int64.
  return proto::Timestamp{.seconds = static_cast<std::int64_t>(milliseconds / 1000),
                          .nanos = static_cast<std::int32_t>(milliseconds % 1000) * 1'000'000};
}

}  // namespace veln::rpc::utils
