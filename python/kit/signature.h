// The text signature of a method, read at compile time: "get_epoch($self, epoch=None)" names the
// method, says whether it is an instance method ("$self" first) and lists its parameters, which
// are required unless they have a default and keyword-only after a "*". The same text becomes the
// method's __text_signature__, so what inspect.signature shows and how arguments are bound cannot
// drift apart.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace veln::py {

struct Parameter {
  std::string_view name;
  bool required = false;
  bool keyword_only = false;
};

struct Signature {
  static constexpr std::size_t kMaxParameters = 16;

  std::string_view name;
  bool instance = false;
  std::size_t count = 0;       // parameters after $self
  std::size_t positional = 0;  // of which may be given by position (those before a "*")
  std::array<Parameter, kMaxParameters> parameters{};
};

namespace internal {

// Not constexpr: reaching it during constant evaluation makes the malformed signature a
// compile-time error that points here.
void MalformedTextSignature();

// An index loop rather than string_view::find, whose library form the sanitizer build cannot
// evaluate at compile time.
constexpr std::size_t Find(std::string_view text, char c) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == c) return i;
  }
  return std::string_view::npos;
}

constexpr std::string_view Trim(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

}  // namespace internal

consteval Signature ParseSignature(std::string_view text) {
  Signature signature;
  const std::size_t open = internal::Find(text, '(');
  if (open == std::string_view::npos || open == 0 || text.back() != ')') {
    internal::MalformedTextSignature();
  }
  signature.name = text.substr(0, open);
  std::string_view rest = text.substr(open + 1, text.size() - open - 2);
  bool keyword_only = false;
  bool first = true;
  while (!internal::Trim(rest).empty()) {
    const std::size_t comma = internal::Find(rest, ',');
    const std::string_view token = internal::Trim(rest.substr(0, comma));
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    if (token == "$self") {
      if (!first) internal::MalformedTextSignature();
      signature.instance = true;
    } else if (token == "*") {
      if (keyword_only) internal::MalformedTextSignature();
      keyword_only = true;
    } else {
      if (token.empty() || signature.count == Signature::kMaxParameters) {
        internal::MalformedTextSignature();
      }
      const std::size_t equals = internal::Find(token, '=');
      Parameter& parameter = signature.parameters[signature.count++];
      parameter.name = internal::Trim(token.substr(0, equals));
      parameter.required = equals == std::string_view::npos;
      parameter.keyword_only = keyword_only;
      if (!keyword_only) signature.positional = signature.count;
    }
    first = false;
  }
  return signature;
}

}  // namespace veln::py
