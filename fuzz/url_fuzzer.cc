// The URL parser on any bytes: no crash, and its serialisation is a fixed point (the href of an
// accepted URL parses to the same href), for absolute URLs and for references joined to one.
#include <string>

#include "fuzz/fuzz_check.h"
#include "url/url.h"

namespace {

void CheckFixedPoint(const veln::url::Url& url) {
  auto again = veln::url::Parse(url.href());
  veln::fuzz::Check(again.ok() && again->href() == url.href(), "url: href parses to itself");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto [choice, rest] = veln::fuzz::Select(data, size, 2);
  const std::string_view text = veln::fuzz::AsText(rest);
  if (choice == 0) {
    if (auto url = veln::url::Parse(text); url.ok()) CheckFixedPoint(*url);
  } else if (choice == 1) {
    static const veln::url::Url base =
        veln::url::Parse("https://user:pw@node.example:8443/a/b/c?q=1#f").value();
    if (auto joined = base.Join(text); joined.ok()) CheckFixedPoint(*joined);
  }
  return 0;
}
