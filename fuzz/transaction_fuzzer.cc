// The decoders of caller-supplied transaction bytes (a TransactionData to sign, a signed
// transaction to execute): no crash, and the BCS of what they read is a fixed point: it decodes
// to a value with the same BCS. (It need not be the input itself: a manifest URL is read through
// the URL parser, so "https:x/y" comes back as "https://x/y".)
#include <vector>

#include "fuzz/fuzz_check.h"
#include "types/bcs/encode.h"
#include "types/transaction/decode.h"

namespace {

template <class T, class Decoder>
void CheckFixedPoint(const T& value, Decoder decode, const char* property) {
  auto bytes = veln::types::bcs::Encode(value);
  veln::fuzz::Check(bytes.ok(), property);
  auto again = decode(*bytes);
  veln::fuzz::Check(again.ok() && veln::types::bcs::Encode(*again).value() == *bytes, property);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto [choice, rest] = veln::fuzz::Select(data, size, 2);
  if (choice == 0) {
    if (auto tx = veln::types::decode_transaction_data(rest); tx.ok()) {
      CheckFixedPoint(*tx, veln::types::decode_transaction_data,
                      "transaction data: its BCS reads back to the same BCS");
    }
  } else if (choice == 1) {
    if (auto tx = veln::types::decode_signed_transaction(rest); tx.ok()) {
      CheckFixedPoint(*tx, veln::types::decode_signed_transaction,
                      "signed transaction: its BCS reads back to the same BCS");
    }
  }
  return 0;
}
