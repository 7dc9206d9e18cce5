/*
 * Turns path text into 32-bit levels and decides which paths may be used for derivation. The
 * parser accepts any number of levels, hardened or not; ValidatePath then narrows a caller's path
 * to five hardened levels with a fixed purpose and coin type, or supplies the default.
 */
#include "keys/derivation_path.h"

#include <algorithm>
#include <charconv>

namespace veln::keys {
namespace {

bool IsHardened(std::uint32_t child) { return (child & kHardened) != 0; }

std::optional<std::uint32_t> ParseLevel(std::string_view level) {
  const bool hardened = !level.empty() && level.back() == '\'';
  if (hardened) level.remove_suffix(1);
  std::uint32_t index = 0;
  const char* end = level.data() + level.size();
  const auto [stop, error] = std::from_chars(level.data(), end, index);
  // The number must fill the whole level, so "4x" fails, and it must stay below kHardened, whose
  // bit is reserved for the apostrophe.
  if (level.empty() || error != std::errc() || stop != end || index >= kHardened)
    return std::nullopt;
  return hardened ? index | kHardened : index;
}

}  // namespace

std::string DefaultPathText() {
  return "m/" + std::to_string(kPurpose) + "'/" + std::to_string(kCoinType) + "'/0'/0'/0'";
}

std::optional<DerivationPath> ParseDerivationPath(std::string_view text) {
  if (text.substr(0, 1) != "m") return std::nullopt;
  text.remove_prefix(1);
  DerivationPath path;
  // A bare "m" gives an empty path, while "m/" fails because an empty level follows the slash.
  while (!text.empty()) {
    if (text.front() != '/') return std::nullopt;
    text.remove_prefix(1);
    // Without a further slash find returns npos, which min cuts to the rest of the text.
    const std::size_t end = std::min(text.find('/'), text.size());
    const std::optional<std::uint32_t> child = ParseLevel(text.substr(0, end));
    if (!child) return std::nullopt;
    path.push_back(*child);
    text.remove_prefix(end);
  }
  return path;
}

Status<KeyDeriveError> CheckDerivableScheme(SignatureScheme scheme) {
  if (scheme == SignatureScheme::kEd25519) return {};
  return Err(
      UnsupportedFeatureError("key derivation not supported " + std::string(DebugName(scheme))));
}

Result<DerivationPath, KeyDeriveError> ValidatePath(SignatureScheme scheme,
                                                    const std::optional<DerivationPath>& path) {
  VELN_CHECK(CheckDerivableScheme(scheme));
  if (!path) {
    std::optional<DerivationPath> default_path = ParseDerivationPath(DefaultPathText());
    if (!default_path) return Err(SignatureKeyGenError("Cannot parse path"));
    return *std::move(default_path);
  }
  const DerivationPath& levels = *path;
  // The size test comes first because the tests after it index levels 0 and 1 and step past them.
  const bool valid = levels.size() == 5 && levels[0] == (kPurpose | kHardened) &&
                     levels[1] == (kCoinType | kHardened) &&
                     std::all_of(levels.begin() + 2, levels.end(), IsHardened);
  if (!valid) return Err(SignatureKeyGenError("Invalid path"));
  return levels;
}

}  // namespace veln::keys
