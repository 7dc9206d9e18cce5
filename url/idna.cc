#include "url/idna.h"

#include <unicode/uidna.h>

#include <climits>
#include <cstdint>
#include <memory>

#include "url/ascii.h"

namespace veln::url::internal {
namespace {

struct UidnaCloser {
  void operator()(UIDNA* idna) const { uidna_close(idna); }
};

// The one UTS #46 processor of the process. ICU's processor is immutable once opened, so all
// threads share it; a null pointer means ICU could not open it.
const UIDNA* SharedProcessor() {
  static const std::unique_ptr<UIDNA, UidnaCloser> processor = [] {
    UErrorCode status = U_ZERO_ERROR;
    UIDNA* idna = uidna_openUTS46(
        UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ | UIDNA_NONTRANSITIONAL_TO_ASCII, &status);
    if (U_FAILURE(status)) idna = nullptr;
    return std::unique_ptr<UIDNA, UidnaCloser>(idna);
  }();
  return processor.get();
}

// ICU always reports these; they belong to CheckHyphens and VerifyDnsLength, which are off.
constexpr std::uint32_t kIgnoredErrors =
    UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG | UIDNA_ERROR_DOMAIN_NAME_TOO_LONG |
    UIDNA_ERROR_LEADING_HYPHEN | UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4;

bool IsAscii(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

bool StartsWithAce(std::string_view label) {
  return label.size() >= 4 && AsciiLower(label[0]) == 'x' && AsciiLower(label[1]) == 'n' &&
         label[2] == '-' && label[3] == '-';
}

// ASCII domains without Punycode labels need no ICU: UTS #46 only lower-cases them.
bool NeedsUts46(std::string_view domain) {
  if (!IsAscii(domain)) return true;
  while (true) {
    const std::size_t dot = domain.find('.');
    if (StartsWithAce(domain.substr(0, dot))) return true;
    if (dot == std::string_view::npos) return false;
    domain.remove_prefix(dot + 1);
  }
}

Result<std::string, ParseError> Uts46ToAscii(std::string_view domain) {
  const UIDNA* idna = SharedProcessor();
  if (idna == nullptr || domain.size() > INT32_MAX) return Err(ParseError::kIdnaError);
  std::string out(domain.size() + 64, '\0');
  while (true) {
    UIDNAInfo info = UIDNA_INFO_INITIALIZER;
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length =
        uidna_nameToASCII_UTF8(idna, domain.data(), static_cast<int32_t>(domain.size()),
                               out.data(), static_cast<int32_t>(out.size()), &info, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR && length > static_cast<int32_t>(out.size())) {
      out.resize(length);
      continue;
    }
    if (U_FAILURE(status) || (info.errors & ~kIgnoredErrors) != 0) {
      return Err(ParseError::kIdnaError);
    }
    out.resize(length);
    return out;
  }
}

}  // namespace

Result<std::string, ParseError> DomainToAscii(std::string_view domain) {
  std::string ascii;
  if (NeedsUts46(domain)) {
    VELN_TRY(ascii, Uts46ToAscii(domain));
  } else {
    ascii.reserve(domain.size());
    for (char c : domain) ascii += AsciiLower(c);
  }
  if (ascii.empty()) return Err(ParseError::kEmptyHost);
  return ascii;
}

}  // namespace veln::url::internal
