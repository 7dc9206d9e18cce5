// The decoders of caller-supplied transaction bytes (a TransactionData to sign, a signed
// transaction to execute): no crash, and what they accept is exactly the BCS of what they read, so
// the bytes signed or sent are the bytes given.
#include <algorithm>

#include "fuzz/fuzz_check.h"
#include "types/bcs/encode.h"
#include "types/transaction/decode.h"

namespace {

template <class T>
void CheckReencodes(const T& value, std::span<const std::uint8_t> input, const char* property) {
  auto bytes = veln::types::bcs::Encode(value);
  veln::fuzz::Check(bytes.ok() && std::equal(bytes->begin(), bytes->end(), input.begin(),
                                             input.end()),
                    property);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto [choice, rest] = veln::fuzz::Select(data, size, 2);
  if (choice == 0) {
    if (auto tx = veln::types::decode_transaction_data(rest); tx.ok()) {
      CheckReencodes(*tx, rest, "transaction data: accepted bytes are its BCS");
    }
  } else if (choice == 1) {
    if (auto tx = veln::types::decode_signed_transaction(rest); tx.ok()) {
      CheckReencodes(*tx, rest, "signed transaction: accepted bytes are its BCS");
    }
  }
  return 0;
}
