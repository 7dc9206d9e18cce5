/*
 * Parses IPv6 text into eight 16-bit pieces and writes such pieces as compressed text. The parser
 * walks the text once and fills the pieces from the front; at "::" it notes the piece index, and
 * after the last piece it moves everything parsed since then to the back. Its position and pieces
 * are not reset, so one instance serves one Run.
 */
#include "url/ipv6.h"

#include <optional>
#include <utility>

#include "url/ascii.h"

namespace veln::url::internal {
namespace {

constexpr int kEnd = -1;

class Ipv6Parser {
 public:
  explicit Ipv6Parser(std::string_view text) : text_(text) {}

  Result<Ipv6Address, ParseError> Run() {
    if (Current() == ':') {
      if (At(1) != ':') return Fail();
      pointer_ += 2;
      // "::" uses up one piece, which stays zero, so it stands for at least one zero piece.
      // compress_ is the index of the first piece after it.
      compress_ = ++piece_index_;
    }
    while (Current() != kEnd) {
      if (piece_index_ == 8) return Fail();
      if (Current() == ':') {
        // The first colon was consumed with the piece before it, so a colon here completes "::",
        // which may occur only once.
        if (compress_) return Fail();
        ++pointer_;
        compress_ = ++piece_index_;
        continue;
      }
      int value = 0;
      int length = 0;
      while (length < 4 && HexDigitValue(Current()) >= 0) {
        value = value * 16 + HexDigitValue(Current());
        ++pointer_;
        ++length;
      }
      if (Current() == '.') {
        if (length == 0) return Fail();
        // The digits were read as hexadecimal; going back lets the tail parser read "192" as
        // decimal.
        pointer_ -= length;
        if (!ParseIpv4Tail()) return Fail();
        break;
      }
      if (Current() == ':') {
        ++pointer_;
        // A single trailing colon, as in "1:", is malformed, while "1::" goes on with the second
        // colon.
        if (Current() == kEnd) return Fail();
      } else if (Current() != kEnd) {
        return Fail();
      }
      address_[piece_index_++] = static_cast<std::uint16_t>(value);
    }
    if (compress_) {
      MoveCompressedPieces();
    } else if (piece_index_ != 8) {
      return Fail();
    }
    return address_;
  }

 private:
  int At(std::size_t offset) const {
    const std::size_t i = pointer_ + offset;
    return i < text_.size() ? static_cast<unsigned char>(text_[i]) : kEnd;
  }
  int Current() const { return At(0); }
  static Result<Ipv6Address, ParseError> Fail() { return Err(ParseError::kInvalidIpv6Address); }

  // The dotted-decimal tail ("::ffff:192.0.2.1") fills the last two pieces.
  bool ParseIpv4Tail() {
    if (piece_index_ > 6) return false;
    int numbers_seen = 0;
    while (Current() != kEnd) {
      if (numbers_seen > 0) {
        if (Current() != '.' || numbers_seen >= 4) return false;
        ++pointer_;
      }
      if (!IsAsciiDigit(Current())) return false;
      std::optional<int> piece;
      while (IsAsciiDigit(Current())) {
        const int number = Current() - '0';
        if (!piece) {
          piece = number;
        } else if (*piece == 0) {
          return false;  // no leading zeros
        } else {
          piece = *piece * 10 + number;
        }
        if (*piece > 255) return false;
        ++pointer_;
      }
      // Two numbers share a piece, high byte first: 192 and 2 give 0xC002. This needs the piece to
      // start at zero.
      address_[piece_index_] = static_cast<std::uint16_t>(address_[piece_index_] * 0x100 + *piece);
      ++numbers_seen;
      if (numbers_seen == 2 || numbers_seen == 4) ++piece_index_;
    }
    return numbers_seen == 4;
  }

  // The pieces parsed after "::" move to the end of the address; zeros fill the gap.
  void MoveCompressedPieces() {
    // "1::2" holds 1 in piece 0 and 2 in piece 2 with compress_ at 2, so one swap takes piece 2 to
    // piece 7. Going from the last piece backwards keeps their order.
    std::size_t swaps = piece_index_ - *compress_;
    std::size_t index = 7;
    while (index != 0 && swaps > 0) {
      std::swap(address_[index], address_[*compress_ + swaps - 1]);
      --index;
      --swaps;
    }
  }

  std::string_view text_;
  std::size_t pointer_ = 0;
  std::size_t piece_index_ = 0;
  std::optional<std::size_t> compress_;
  Ipv6Address address_{};
};

// The first longest run of at least two zero pieces, as (start, length); length 0 when none.
std::pair<std::size_t, std::size_t> CompressedRun(const Ipv6Address& address) {
  std::size_t best_start = 0;
  std::size_t best_length = 0;
  for (std::size_t i = 0; i < address.size();) {
    if (address[i] != 0) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < address.size() && address[end] == 0) ++end;
    // The strict comparison keeps the earlier of two equally long runs.
    if (end - i > best_length) {
      best_start = i;
      best_length = end - i;
    }
    i = end;
  }
  if (best_length < 2) return {0, 0};
  return {best_start, best_length};
}

}  // namespace

Result<Ipv6Address, ParseError> ParseIpv6(std::string_view text) { return Ipv6Parser(text).Run(); }

std::string SerializeIpv6(const Ipv6Address& address) {
  static constexpr char kHex[] = "0123456789abcdef";
  const auto [run_start, run_length] = CompressedRun(address);
  std::string out;
  for (std::size_t i = 0; i < address.size(); ++i) {
    if (run_length > 0 && i == run_start) {
      // A preceding piece has already written one colon, so only a run at the start writes both.
      out += i == 0 ? "::" : ":";
      i += run_length - 1;
      continue;
    }
    bool leading = true;
    for (int shift = 12; shift >= 0; shift -= 4) {
      const int digit = (address[i] >> shift) & 0xF;
      if (leading && digit == 0 && shift > 0) continue;
      leading = false;
      out += kHex[digit];
    }
    if (i != 7) out += ':';
  }
  return out;
}

}  // namespace veln::url::internal
