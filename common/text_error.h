// TextError<Tag>: an error that is one display text, for a family of failures whose only content
// is their message. Each family names its own tag, so two families never convert into each other:
//
//   using HttpError = TextError<struct HttpErrorTag>;
//   return Err(HttpError("the server did not answer over HTTP/2"));
#pragma once

#include <string>
#include <utility>

namespace veln {

template <class Tag>
class TextError {
 public:
  explicit TextError(std::string text) : text_(std::move(text)) {}

  const std::string& message() const { return text_; }

  bool operator==(const TextError&) const = default;

 private:
  std::string text_;
};

}  // namespace veln
