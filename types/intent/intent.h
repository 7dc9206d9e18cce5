// Intents: the three bytes that scope a signature (what is signed, under which version, for which
// application). The intent message, the intent followed by the signed value, is the transaction's
// (types/transaction/intent_message.h). Every transaction signature is made under the intent
// 00 00 01 (scope transaction data, version 0, application 1). Readers check each byte as soon as
// it is read.
#pragma once

#include <cstdint>
#include <string_view>
#include <tuple>

#include "types/bcs/reader.h"
#include "types/bcs/writer.h"
#include "types/debug/writer.h"
#include "types/form/value_sink.h"
#include "types/record/declare.h"

namespace veln::types {

// One byte of an intent: written as it is, read with the check of its position.
template <class Rule>
struct IntentByte {
  std::uint8_t value = 0;

  void BcsWrite(bcs::Writer& writer) const { writer.U8(value); }
  static bcs::ReadResult<IntentByte> BcsRead(bcs::Reader& reader) {
    VELN_TRY(std::uint8_t byte, reader.U8());
    VELN_CHECK(Rule::Check(byte));
    return IntentByte{byte};
  }
  void WriteForm(form::ValueSink& sink) const { sink.UInt(value); }
  void WriteDebug(debug::Writer& out) const { out.Unsigned(value); }
  friend bool operator==(const IntentByte&, const IntentByte&) = default;
};

// 0 to 8; transactions are signed under 0.
struct ScopeRule {
  static Status<bcs::Error> Check(std::uint8_t byte);
};
// 0, the only version.
struct VersionRule {
  static Status<bcs::Error> Check(std::uint8_t byte);
};
// 0 or 1; transactions are signed under 1.
struct AppIdRule {
  static Status<bcs::Error> Check(std::uint8_t byte);
};

using IntentScope = IntentByte<ScopeRule>;
using IntentVersion = IntentByte<VersionRule>;
using AppId = IntentByte<AppIdRule>;

struct Intent {
  static constexpr std::string_view kName = "Intent";
  static constexpr auto kFields() {
    using record::Field;
    return std::tuple{Field("scope", &Intent::scope), Field("version", &Intent::version),
                      Field("app_id", &Intent::app_id)};
  }
  IntentScope scope;
  IntentVersion version;
  AppId app_id;

  // 00 00 01: transaction data, version 0, application 1.
  static Intent veln_transaction() { return Intent{{0}, {0}, {1}}; }
  friend bool operator==(const Intent&, const Intent&) = default;
};

}  // namespace veln::types
