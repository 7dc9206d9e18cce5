/*
 * Turns a URL text, read against an optional base, into a UrlRecord with a state machine that
 * works on bytes. Run hands the current byte, or an end marker, to Step, which calls the method of
 * the current state; that method fills the record, picks the next state and may move the position.
 * Stepping back by one cancels the loop's increment, so the next state sees the same byte again.
 * The text of an unfinished component gathers in a buffer shared by the states, so each must leave
 * it empty for the next unless it hands the text over on purpose.
 */
#include "url/parser.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/encoding/utf8.h"
#include "url/ascii.h"
#include "url/host.h"
#include "url/percent_encoding.h"

namespace veln::url::internal {
namespace {

// Lies outside 0 to 255, so the end of input cannot be mistaken for a byte, not even NUL.
constexpr int kEof = -1;

enum class State {
  kSchemeStart,
  kScheme,
  kNoScheme,
  kSpecialRelativeOrAuthority,
  kPathOrAuthority,
  kRelative,
  kRelativeSlash,
  kSpecialAuthoritySlashes,
  kSpecialAuthorityIgnoreSlashes,
  kAuthority,
  kHost,
  kPort,
  kFile,
  kFileSlash,
  kFileHost,
  kPathStart,
  kPath,
  kOpaquePath,
  kQuery,
  kFragment,
};

bool EqualsIgnoringCase(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (AsciiLower(static_cast<unsigned char>(text[i])) != lower[i]) return false;
  }
  return true;
}

std::optional<std::uint16_t> DefaultPort(std::string_view scheme) {
  if (scheme == "http" || scheme == "ws") return 80;
  if (scheme == "https" || scheme == "wss") return 443;
  if (scheme == "ftp") return 21;
  return std::nullopt;
}

// "file" is special but has no default port, so it is tested by name.
bool IsSpecialScheme(std::string_view scheme) {
  return scheme == "file" || DefaultPort(scheme).has_value();
}

bool IsWindowsDriveLetter(std::string_view text) {
  return text.size() == 2 && IsAsciiAlpha(text[0]) && (text[1] == ':' || text[1] == '|');
}

bool IsNormalizedWindowsDriveLetter(std::string_view text) {
  return IsWindowsDriveLetter(text) && text[1] == ':';
}

// The letter must be followed by the end or a delimiter: "C:/x" and "C|" match, "C:x" does not.
bool StartsWithWindowsDriveLetter(std::string_view text) {
  if (text.size() < 2 || !IsWindowsDriveLetter(text.substr(0, 2))) return false;
  if (text.size() == 2) return true;
  const char next = text[2];
  return next == '/' || next == '\\' || next == '?' || next == '#';
}

bool IsSingleDotSegment(std::string_view segment) {
  return segment == "." || EqualsIgnoringCase(segment, "%2e");
}

// Segments are compared as written, not decoded, so each spelling of an encoded dot needs its own
// test.
bool IsDoubleDotSegment(std::string_view segment) {
  return segment == ".." || EqualsIgnoringCase(segment, ".%2e") ||
         EqualsIgnoringCase(segment, "%2e.") || EqualsIgnoringCase(segment, "%2e%2e");
}

// Ill-formed UTF-8 becomes U+FFFD; leading and trailing C0 controls and spaces go, and so do all
// tabs and newlines.
std::string PrepareInput(std::string_view raw) {
  while (!raw.empty() && static_cast<unsigned char>(raw.front()) <= 0x20) raw.remove_prefix(1);
  while (!raw.empty() && static_cast<unsigned char>(raw.back()) <= 0x20) raw.remove_suffix(1);
  std::string input = ToValidUtf8(raw);
  // Both ends already hold bytes above 0x20, so dropping inner tabs and newlines cannot expose a
  // space there.
  std::erase_if(input, [](char c) { return c == '\t' || c == '\n' || c == '\r'; });
  return input;
}

// Good for one parse: Run moves the record out and nothing is reset. The input and the base are
// borrowed and must outlive the parser.
class BasicParser {
 public:
  BasicParser(std::string_view input, const UrlRecord* base) : input_(input), base_(base) {}

  Result<UrlRecord, ParseError> Run() {
    const auto end = static_cast<std::ptrdiff_t>(input_.size());
    for (pointer_ = 0;; ++pointer_) {
      const int c = pointer_ < end ? static_cast<unsigned char>(input_[pointer_]) : kEof;
      VELN_CHECK(Step(c));
      // Tested after the step, on the moved position: a state that steps back at the end makes the
      // loop go round again, so the next state gets kEof too and can finish its own part.
      if (pointer_ >= end) break;
    }
    return std::move(url_);
  }

 private:
  using Status = veln::Status<ParseError>;

  Status Step(int c) {
    switch (state_) {
      case State::kSchemeStart: SchemeStart(c); return {};
      case State::kScheme: Scheme(c); return {};
      case State::kNoScheme: return NoScheme(c);
      case State::kSpecialRelativeOrAuthority: SpecialRelativeOrAuthority(c); return {};
      case State::kPathOrAuthority: PathOrAuthority(c); return {};
      case State::kRelative: Relative(c); return {};
      case State::kRelativeSlash: RelativeSlash(c); return {};
      case State::kSpecialAuthoritySlashes: SpecialAuthoritySlashes(c); return {};
      case State::kSpecialAuthorityIgnoreSlashes: SpecialAuthorityIgnoreSlashes(c); return {};
      case State::kAuthority: return Authority(c);
      case State::kHost: return Host(c);
      case State::kPort: return Port(c);
      case State::kFile: File(c); return {};
      case State::kFileSlash: FileSlash(c); return {};
      case State::kFileHost: return FileHost(c);
      case State::kPathStart: PathStart(c); return {};
      case State::kPath: Path(c); return {};
      case State::kOpaquePath: OpaquePath(c); return {};
      case State::kQuery: Query(c); return {};
      case State::kFragment: Fragment(c); return {};
    }
    return {};
  }

  // The input after the current code point.
  std::string_view Remaining() const {
    const auto next = static_cast<std::size_t>(pointer_ + 1);
    return next < input_.size() ? input_.substr(next) : std::string_view();
  }
  // The input from the current code point on.
  std::string_view FromPointer() const {
    const auto here = static_cast<std::size_t>(pointer_);
    return here < input_.size() ? input_.substr(here) : std::string_view();
  }

  bool Special() const { return special_; }
  // Keeps special_ in line with the scheme. It must run before a state asks Special(), which is
  // false until then.
  void SetScheme(std::string scheme) {
    url_.scheme = std::move(scheme);
    special_ = IsSpecialScheme(url_.scheme);
  }
  // '/' always ends a component; '\' does too in special URLs.
  bool IsSlash(int c) const { return c == '/' || (Special() && c == '\\'); }
  bool EndsAuthority(int c) const { return c == kEof || IsSlash(c) || c == '?' || c == '#'; }

  // emplace makes the query present but empty, so "?" alone still counts as a query, and it
  // discards one copied from the base.
  void StartQuery() {
    url_.query.emplace();
    state_ = State::kQuery;
  }
  void StartFragment() {
    url_.fragment.emplace();
    state_ = State::kFragment;
  }
  void CopyAuthorityFromBase() {
    url_.username = base_->username;
    url_.password = base_->password;
    url_.host = base_->host;
    url_.port = base_->port;
  }

  // In a file URL a lone "C:" stays, so ".." cannot climb above the drive. An empty path stays
  // empty.
  void ShortenPath() {
    std::vector<std::string>& path = url_.path;
    if (url_.scheme == "file" && path.size() == 1 && IsNormalizedWindowsDriveLetter(path[0])) {
      return;
    }
    if (!path.empty()) path.pop_back();
  }

  void SchemeStart(int c) {
    if (IsAsciiAlpha(c)) {
      buffer_ += AsciiLower(c);
      state_ = State::kScheme;
    } else {
      state_ = State::kNoScheme;
      --pointer_;
    }
  }

  void Scheme(int c) {
    if (IsAsciiAlpha(c) || IsAsciiDigit(c) || c == '+' || c == '-' || c == '.') {
      buffer_ += AsciiLower(c);
      return;
    }
    if (c != ':') {
      // Not a scheme after all: read the whole input again as a reference.
      buffer_.clear();
      state_ = State::kNoScheme;
      // The loop's increment turns -1 into 0. The end of input comes here too, so "abc" without a
      // colon is read as a reference.
      pointer_ = -1;
      return;
    }
    SetScheme(std::move(buffer_));
    // A moved-from string has an unspecified value, and later states append to this one.
    buffer_.clear();
    // "file" is special as well, so it has to be tested before the special branches. A special
    // scheme equal to the base's may still be relative: "http:x" against an http base resolves
    // like "x".
    if (url_.scheme == "file") {
      state_ = State::kFile;
    } else if (Special() && base_ != nullptr && base_->scheme == url_.scheme) {
      state_ = State::kSpecialRelativeOrAuthority;
    } else if (Special()) {
      state_ = State::kSpecialAuthoritySlashes;
    } else if (Remaining().starts_with('/')) {
      state_ = State::kPathOrAuthority;
      ++pointer_;
    } else {
      url_.has_opaque_path = true;
      state_ = State::kOpaquePath;
    }
  }

  Status NoScheme(int c) {
    if (base_ == nullptr) return Err(ParseError::kRelativeUrlWithoutBase);
    if (base_->has_opaque_path) {
      // An empty reference fails here too, since its first step gets kEof.
      if (c != '#') return Err(ParseError::kRelativeUrlWithCannotBeABaseBase);
      SetScheme(base_->scheme);
      url_.has_opaque_path = true;
      url_.opaque_path = base_->opaque_path;
      url_.query = base_->query;
      StartFragment();
      return {};
    }
    state_ = base_->scheme == "file" ? State::kFile : State::kRelative;
    --pointer_;
    return {};
  }

  void SpecialRelativeOrAuthority(int c) {
    if (c == '/' && Remaining().starts_with('/')) {
      state_ = State::kSpecialAuthorityIgnoreSlashes;
      ++pointer_;
    } else {
      state_ = State::kRelative;
      --pointer_;
    }
  }

  void PathOrAuthority(int c) {
    if (c == '/') {
      state_ = State::kAuthority;
    } else {
      state_ = State::kPath;
      --pointer_;
    }
  }

  // Entered only when there is a base, so base_ is used without a null test; the same holds for
  // RelativeSlash.
  void Relative(int c) {
    SetScheme(base_->scheme);
    if (IsSlash(c)) {
      state_ = State::kRelativeSlash;
      return;
    }
    CopyAuthorityFromBase();
    url_.path = base_->path;
    // An empty reference ends with this copy and so keeps the base's path and query.
    url_.query = base_->query;
    if (c == '?') {
      StartQuery();
    } else if (c == '#') {
      StartFragment();
    } else if (c != kEof) {
      // "c" against a base path of "a", "b" drops "b", then reads 'c' again as the start of a new
      // segment, giving "a", "c".
      url_.query.reset();
      ShortenPath();
      state_ = State::kPath;
      --pointer_;
    }
  }

  void RelativeSlash(int c) {
    if (Special() && (c == '/' || c == '\\')) {
      state_ = State::kSpecialAuthorityIgnoreSlashes;
    } else if (c == '/') {
      state_ = State::kAuthority;
    } else {
      // The path is not copied: a reference such as "/x" keeps the authority and replaces the
      // whole path.
      CopyAuthorityFromBase();
      state_ = State::kPath;
      --pointer_;
    }
  }

  void SpecialAuthoritySlashes(int c) {
    state_ = State::kSpecialAuthorityIgnoreSlashes;
    if (c == '/' && Remaining().starts_with('/')) {
      ++pointer_;
    } else {
      --pointer_;
    }
  }

  void SpecialAuthorityIgnoreSlashes(int c) {
    if (c != '/' && c != '\\') {
      state_ = State::kAuthority;
      --pointer_;
    }
  }

  Status Authority(int c) {
    if (c == '@') {
      // Everything up to the last '@' is userinfo; earlier ones are part of it.
      if (at_sign_seen_) buffer_.insert(0, "%40");
      at_sign_seen_ = true;
      for (char b : buffer_) {
        // Only the first colon separates name and password; later ones belong to the password. The
        // flag outlives an '@', so in "u:p@q@h" the second '@' adds "%40q" to the password.
        if (b == ':' && !password_token_seen_) {
          password_token_seen_ = true;
          continue;
        }
        AppendByte(password_token_seen_ ? url_.password : url_.username,
                   static_cast<unsigned char>(b), EncodeSet::kUserinfo);
      }
      buffer_.clear();
    } else if (EndsAuthority(c)) {
      if (at_sign_seen_ && buffer_.empty()) return Err(ParseError::kEmptyHost);
      // Read the text after the userinfo again, as the host.
      pointer_ -= static_cast<std::ptrdiff_t>(buffer_.size()) + 1;
      buffer_.clear();
      state_ = State::kHost;
    } else {
      buffer_ += static_cast<char>(c);
    }
    return {};
  }

  Status Host(int c) {
    // Colons inside brackets belong to an IPv6 literal and do not start a port.
    if (c == ':' && !inside_brackets_) {
      if (buffer_.empty()) return Err(ParseError::kEmptyHost);
      return TakeHost(State::kPort);
    }
    if (EndsAuthority(c)) {
      --pointer_;
      if (Special() && buffer_.empty()) return Err(ParseError::kEmptyHost);
      return TakeHost(State::kPathStart);
    }
    if (c == '[') inside_brackets_ = true;
    if (c == ']') inside_brackets_ = false;
    buffer_ += static_cast<char>(c);
    return {};
  }

  Status TakeHost(State next) {
    VELN_TRY(std::string host, ParseHost(buffer_, !Special()));
    url_.host = std::move(host);
    buffer_.clear();
    state_ = next;
    return {};
  }

  Status Port(int c) {
    if (IsAsciiDigit(c)) {
      buffer_ += static_cast<char>(c);
      return {};
    }
    if (!EndsAuthority(c)) return Err(ParseError::kInvalidPort);
    // A colon without digits, as in "h:/", is accepted and sets no port.
    if (!buffer_.empty()) {
      std::uint32_t port = 0;
      for (char digit : buffer_) {
        port = port * 10 + static_cast<std::uint32_t>(digit - '0');
        // Checking after each digit keeps the value at 655359 or less, so a long run of digits
        // cannot overflow it, and leading zeros do no harm.
        if (port > 65535) return Err(ParseError::kInvalidPort);
      }
      // An empty optional equals no number, so a scheme without a default keeps its port.
      if (DefaultPort(url_.scheme) == port) {
        url_.port.reset();
      } else {
        url_.port = static_cast<std::uint16_t>(port);
      }
      buffer_.clear();
    }
    state_ = State::kPathStart;
    --pointer_;
    return {};
  }

  void File(int c) {
    // The state is also entered from a reference without a scheme against a file base, so the
    // scheme is set here.
    SetScheme("file");
    url_.host.emplace();
    if (c == '/' || c == '\\') {
      state_ = State::kFileSlash;
      return;
    }
    if (base_ == nullptr || base_->scheme != "file") {
      state_ = State::kPath;
      --pointer_;
      return;
    }
    url_.host = base_->host;
    url_.path = base_->path;
    url_.query = base_->query;
    if (c == '?') {
      StartQuery();
    } else if (c == '#') {
      StartFragment();
    } else if (c != kEof) {
      url_.query.reset();
      // "C:/x" names its own drive and drops the whole base path, while "x" replaces just the last
      // segment.
      if (StartsWithWindowsDriveLetter(FromPointer())) {
        url_.path.clear();
      } else {
        ShortenPath();
      }
      state_ = State::kPath;
      --pointer_;
    }
  }

  void FileSlash(int c) {
    if (c == '/' || c == '\\') {
      state_ = State::kFileHost;
      return;
    }
    if (base_ != nullptr && base_->scheme == "file") {
      url_.host = base_->host;
      if (!StartsWithWindowsDriveLetter(FromPointer()) && !base_->path.empty() &&
          IsNormalizedWindowsDriveLetter(base_->path[0])) {
        url_.path.push_back(base_->path[0]);
      }
    }
    state_ = State::kPath;
    --pointer_;
  }

  Status FileHost(int c) {
    if (c != kEof && c != '/' && c != '\\' && c != '?' && c != '#') {
      buffer_ += static_cast<char>(c);
      return {};
    }
    --pointer_;
    if (IsWindowsDriveLetter(buffer_)) {
      // "file://C:/x": the drive letter is the first path segment, not a host; the path state
      // continues with it in the buffer.
      state_ = State::kPath;
      return {};
    }
    if (buffer_.empty()) {
      url_.host.emplace();
      state_ = State::kPathStart;
      return {};
    }
    VELN_TRY(std::string host, ParseHost(buffer_, !Special()));
    if (host == "localhost") host.clear();
    url_.host = std::move(host);
    buffer_.clear();
    state_ = State::kPathStart;
    return {};
  }

  void PathStart(int c) {
    if (Special()) {
      state_ = State::kPath;
      if (c != '/' && c != '\\') --pointer_;
    } else if (c == '?') {
      StartQuery();
    } else if (c == '#') {
      StartFragment();
    } else if (c != kEof) {
      state_ = State::kPath;
      if (c != '/') --pointer_;
    }
  }

  void Path(int c) {
    if (c != kEof && !IsSlash(c) && c != '?' && c != '#') {
      AppendByte(buffer_, c, EncodeSet::kPath);
      return;
    }
    const bool slash = IsSlash(c);
    if (IsDoubleDotSegment(buffer_)) {
      ShortenPath();
      // A final ".." leaves a directory: "/a/b/.." becomes "a" and an empty segment, that is
      // "/a/". With a slash the next segment follows anyway.
      if (!slash) url_.path.emplace_back();
    } else if (IsSingleDotSegment(buffer_)) {
      if (!slash) url_.path.emplace_back();
    } else {
      // Only the first segment of a file URL can be a drive letter, and "C|" is stored as "C:",
      // the form ShortenPath and FileSlash look for.
      if (url_.scheme == "file" && url_.path.empty() && IsWindowsDriveLetter(buffer_)) {
        buffer_[1] = ':';
      }
      url_.path.push_back(std::move(buffer_));
    }
    buffer_.clear();
    if (c == '?') StartQuery();
    if (c == '#') StartFragment();
  }

  void OpaquePath(int c) {
    if (c == '?') {
      StartQuery();
    } else if (c == '#') {
      StartFragment();
    } else if (c == ' ') {
      // A space before the query or fragment is encoded, so that it is not trailing whitespace
      // of the serialised path.
      const std::string_view rest = Remaining();
      const bool before_query_or_fragment = rest.starts_with('?') || rest.starts_with('#');
      url_.opaque_path += before_query_or_fragment ? "%20" : " ";
    } else if (c != kEof) {
      AppendByte(url_.opaque_path, c, EncodeSet::kC0Control);
    }
  }

  void Query(int c) {
    if (c == '#') {
      StartFragment();
    } else if (c != kEof) {
      // StartQuery is the only way into this state and has set the query, so the dereference
      // holds; StartFragment does the same for the fragment.
      AppendByte(*url_.query, c, Special() ? EncodeSet::kSpecialQuery : EncodeSet::kQuery);
    }
  }

  void Fragment(int c) {
    if (c != kEof) AppendByte(*url_.fragment, c, EncodeSet::kFragment);
  }

  // Takes a single byte, so a character of several UTF-8 bytes is encoded over as many steps.
  static void AppendByte(std::string& out, int c, EncodeSet set) {
    const char byte = static_cast<char>(c);
    AppendPercentEncoded(out, std::string_view(&byte, 1), set);
  }

  std::string_view input_;
  const UrlRecord* base_;
  UrlRecord url_;
  bool special_ = false;
  State state_ = State::kSchemeStart;
  // Signed because stepping back from the first byte gives -1.
  std::ptrdiff_t pointer_ = 0;
  std::string buffer_;
  bool at_sign_seen_ = false;
  bool inside_brackets_ = false;
  bool password_token_seen_ = false;
};

}  // namespace

Result<UrlRecord, ParseError> RunBasicParser(std::string_view input, const UrlRecord* base) {
  // Needs a name of its own: the parser keeps only a view of this string while it runs.
  const std::string prepared = PrepareInput(input);
  return BasicParser(prepared, base).Run();
}

}  // namespace veln::url::internal
