// Domain to ASCII: the URL Standard's domain processing through UTS #46 (ICU), with the Standard's
// options: CheckHyphens, UseSTD3ASCIIRules, Transitional_Processing and VerifyDnsLength off,
// CheckBidi and CheckJoiners on.
#pragma once

#include <string>
#include <string_view>

#include "common/result.h"
#include "url/parse_error.h"

namespace veln::url::internal {

// Maps a UTF-8 domain to its lower-case ASCII form. IDNA failures are kIdnaError and a domain that
// maps to nothing is kEmptyHost. The result may still hold code points that no domain may contain;
// the host parser checks those. Safe to call from any thread.
Result<std::string, ParseError> DomainToAscii(std::string_view domain);

}  // namespace veln::url::internal
