// Submission with a retry on coin lock conflicts: a coin named as locked is excluded from the gas
// choice and the next attempt starts at once, four attempts in all.
#include <string>
#include <string_view>
#include <utility>

#include "runtime/log.h"
#include "sdk/client/veln_client.h"

namespace veln::sdk {
namespace {

// Attempts are numbered 0 to 3; the retry lines show them as "{n}/3".
constexpr unsigned kLastAttempt = 3;

// The match is on error text and is case-sensitive. Either phrase is enough, wherever it stands in
// the text.
bool ReportsObjectLock(std::string_view text) {
  return text.find("already locked") != std::string_view::npos ||
         text.find("ObjectLockConflict") != std::string_view::npos;
}

// Attempt 0 gives "(attempt 1/3)" and attempt 2 gives "(attempt 3/3)". The last attempt returns
// before the logging, so "4/3" is never printed.
std::string AttemptText(unsigned attempt) {
  return "(attempt " + std::to_string(attempt + 1) + "/" + std::to_string(kLastAttempt) + ")";
}

}  // namespace

std::optional<types::ObjectID> VelnClient::parse_locked_object_id(std::string_view text) {
  constexpr std::string_view kMarker = "Object (0x";
  const std::size_t marker = text.find(kMarker);
  if (marker == std::string_view::npos) return std::nullopt;
  // The marker has 10 characters and stepping back 2 keeps the "0x" prefix for the parser. With
  // the marker at 0, "Object (0xab, " gives start 8 and comma 12, so "0xab" is passed on.
  const std::size_t start = marker + kMarker.size() - 2;  // at the "0x"
  const std::size_t comma = text.find(',', start);
  if (comma == std::string_view::npos) return std::nullopt;
  auto id = types::ObjectID::from_hex_literal(text.substr(start, comma - start));
  if (!id.ok()) return std::nullopt;
  return id.value();
}

runtime::Task<Result<types::TransactionEffects, error::Error>>
VelnClient::sign_and_execute_with_retry(types::TransactionKind kind, const keypair::Keypair& signer,
                                        std::string label, types::VelnAddress sender) const {
  ExcludedCoins excluded;
  // The loop has no condition of its own: it ends by returning, at the latest on attempt 3.
  for (unsigned attempt = 0;; ++attempt) {
    // The data is rebuilt on each attempt because the gas coin depends on the exclusions. The kind
    // is therefore passed without being moved from.
    Result<types::TransactionData, error::Error> data =
        co_await build_transaction_data_excluding(sender, kind, excluded);
    if (!data.ok()) co_return Err(std::move(data).error());
    Result<types::TransactionEffects, error::Error> effects =
        co_await sign_and_execute(std::move(data).value(), signer, label);
    if (effects.ok()) co_return effects;
    const std::string text = effects.error().message();
    if (attempt == kLastAttempt || !ReportsObjectLock(text)) co_return effects;
    if (std::optional<types::ObjectID> locked = parse_locked_object_id(text)) {
      runtime::Log(runtime::Level::kWarn, "sdk", [&] {
        return "Gas coin " + locked->to_string() + " is locked, excluding and retrying " + label +
               " " + AttemptText(attempt);
      });
      // Exclusions accumulate, so a third attempt avoids the coins named by both earlier failures.
      excluded.insert(*locked);
    } else {
      // Without a parsed ID the exclusions stay as they are, so the next attempt may choose the
      // same coin again.
      runtime::Log(runtime::Level::kWarn, "sdk", [&] {
        return "Lock conflict on " + label + ", retrying with fresh coins " + AttemptText(attempt);
      });
    }
  }
}

}  // namespace veln::sdk
