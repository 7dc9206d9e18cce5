// Message fixtures shared by the conversion tests: complete messages that convert, and the texts
// the conversion errors are expected to have.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "rpc/proto/veln/object.h"

namespace veln::rpc::types::testing {

namespace pb = proto::veln;

// 0x11 repeated, 0x22 repeated, and the digest of the bytes 0 to 31.
inline const std::string kObjectIdText = "0x" + std::string(64, '1');
// A short address text with one digit. The complete fixtures use it as an owner, so address
// parsing must accept fewer than 64 digits.
inline const std::string kOwnerText = "0x2";
inline const std::string kDigestText = "1thX6LZfHDZZKUs92febYZhYRcXddmzfzF2NvTkPNE";
// In Base58 each leading '1' stands for one zero byte, so 32 of them decode to 32 zero bytes.
// Parentheses matter here: braces would build a two-character string instead.
inline const std::string kZeroDigestText(32, '1');

// Expected text when a required field is absent; it ends at the reason, with no description part.
inline std::string Missing(const std::string& field) {
  return "error converting from protobuf: field: " + field + " reason: FIELD_MISSING";
}
// Expected text when a field is present but refused; description is the cause's own message, such
// as kBadAddress.
inline std::string Invalid(const std::string& field, const std::string& description) {
  return "error converting from protobuf: field: " + field +
         " reason: FIELD_INVALID description: " + description;
}
inline const std::string kBadAddress = "Unable to parse Address (must be hex string of length 32)";
inline const std::string kBadDigest = "Unable to parse Digest (must be Base58 string of length 32)";

inline pb::Owner AddressOwnerMessage() { return {.kind = 1, .address = kOwnerText}; }

// The digest text is not valid Base58 of 32 bytes on purpose: the message can convert only while
// that field is left unparsed.
inline pb::Object CompleteObject() {
  return {.object_id = kObjectIdText,
          .version = 7,
          .digest = "not read",
          .owner = AddressOwnerMessage(),
          .object_type = "Coin",
          .contents = proto::Bytes{1, 2, 3},
          .previous_transaction = kDigestText};
}

// Input and output sides differ in version, digest and owner kind, so a conversion that mixes the
// two sides up gives a visibly different value.
inline pb::ChangedObject CompleteChangedObject() {
  return {.object_id = kObjectIdText,
          .input_state = 2,
          .input_version = 4,
          .input_digest = kDigestText,
          .input_owner = pb::Owner{.kind = 2, .version = 3},
          .output_state = 2,
          .output_version = 99,
          .output_digest = kZeroDigestText,
          .output_owner = AddressOwnerMessage(),
          .id_operation = 2,
          .object_type = "not read"};
}

// The parts agree with each other: the fees add up as 1 + 2 + 3 = 6, and gas_object_index 0 points
// at the single changed object.
inline pb::TransactionEffects CompleteEffects() {
  return {.status = pb::ExecutionStatus{.success = true},
          .epoch = 5,
          .fee = pb::TransactionFee{.base_fee = 1, .operation_fee = 2, .value_fee = 3,
                                    .total_fee = 6},
          .transaction_digest = kDigestText,
          .gas_object_index = 0,
          .dependencies = {kZeroDigestText, kDigestText},
          .lamport_version = 8,
          .changed_objects = {CompleteChangedObject()},
          .unchanged_shared_objects = {pb::UnchangedSharedObject{
              .kind = 1, .object_id = "0x5", .version = 2, .digest = kDigestText}}};
}

// A change to a complete message and the error text it must cause.
template <class M>
struct BreakCase {
  const char* name;
  // Edits the message in place, so each case needs its own fresh copy of the complete message.
  std::function<void(M&)> change;
  std::string error;
};

}  // namespace veln::rpc::types::testing
