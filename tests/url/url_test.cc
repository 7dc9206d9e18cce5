// The URL module's interface: the error kinds and their texts, the normalised text manifests carry,
// component accessors, and resolution of references the way the proxy client uses it.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "url/url.h"

namespace veln::url {
namespace {

std::string HrefOrError(const Result<Url, ParseError>& url) {
  return url.ok() ? url->href() : "error: " + std::string(Message(url.error()));
}

struct Case {
  const char* input;
  const char* expected;  // the serialisation, or "error: " and the message
};

TEST(Url, ErrorKindsHaveTheirExactTexts) {
  const std::vector<std::pair<ParseError, const char*>> texts = {
      {ParseError::kEmptyHost, "empty host"},
      {ParseError::kIdnaError, "invalid international domain name"},
      {ParseError::kInvalidPort, "invalid port number"},
      {ParseError::kInvalidIpv4Address, "invalid IPv4 address"},
      {ParseError::kInvalidIpv6Address, "invalid IPv6 address"},
      {ParseError::kInvalidDomainCharacter, "invalid domain character"},
      {ParseError::kRelativeUrlWithoutBase, "relative URL without a base"},
      {ParseError::kRelativeUrlWithCannotBeABaseBase, "relative URL with a cannot-be-a-base base"},
      {ParseError::kOverflow, "URLs more than 4 GB are not supported"},
  };
  for (const auto& [error, text] : texts) EXPECT_EQ(Message(error), text);
}

TEST(Url, EachFailureMapsToItsKind) {
  const std::vector<Case> cases = {
      {"abc", "error: relative URL without a base"},
      {"/model/1", "error: relative URL without a base"},
      {"", "error: relative URL without a base"},
      {"http://", "error: empty host"},
      {"https://user@/x", "error: empty host"},
      {"http://:8080/", "error: empty host"},
      {"sc://:1/", "error: empty host"},
      {"http://\xC2\xAD/", "error: empty host"},  // a soft hyphen maps to nothing
      {"http://xn--/", "error: invalid international domain name"},
      {"http://a\xE2\x80\x8D" "b/", "error: invalid international domain name"},  // ZWJ, ContextJ
      {"http://\xEF\xBF\xBD.com/", "error: invalid international domain name"},
      {"http://example.com:65536/", "error: invalid port number"},
      {"http://example.com:99999999999999999999/", "error: invalid port number"},
      {"http://example.com:8o/", "error: invalid port number"},
      {"http://1.2.3.4.5/", "error: invalid IPv4 address"},
      {"http://256.0.0.1/", "error: invalid IPv4 address"},
      {"http://0x100000000/", "error: invalid IPv4 address"},
      {"http://a.09/", "error: invalid IPv4 address"},
      {"http://[::1/", "error: invalid IPv6 address"},
      {"http://[1::2::3]/", "error: invalid IPv6 address"},
      {"http://[1:2:3:4:5:6:7:8:9]/", "error: invalid IPv6 address"},
      {"http://[::1.2.3.4.5]/", "error: invalid IPv6 address"},
      {"sc://[/", "error: invalid IPv6 address"},
      {"http://exa mple.com/", "error: invalid domain character"},
      {"http://a%25b/", "error: invalid domain character"},
      {"http://a<b/", "error: invalid domain character"},
      {"sc://a^b/", "error: invalid domain character"},
      {"sc://a b/", "error: invalid domain character"},
  };
  for (const Case& c : cases) EXPECT_EQ(HrefOrError(Parse(c.input)), c.expected) << c.input;
}

TEST(Url, NormalisesWhatManifestsCarry) {
  const std::vector<Case> cases = {
      {"HTTPS://EXAMPLE.COM", "https://example.com/"},
      {"hTTp://Weights.Example:80/Model.bin", "http://weights.example/Model.bin"},
      {"https://example.com:443/a", "https://example.com/a"},
      {"https://example.com:0443/a", "https://example.com/a"},
      {"ws://h:80/", "ws://h/"},
      {"wss://h:443/", "wss://h/"},
      {"ftp://h:21/", "ftp://h/"},
      {"http://h:443/", "http://h:443/"},
      {"sc://h:80/", "sc://h:80/"},
      {"  http://h/a\tb\n  ", "http://h/ab"},
      {"http://h/a/./b/../c/%2e%2E/d", "http://h/a/d"},
      {"http://h\\a\\..\\b", "http://h/b"},
      {"http://h/a b/\xC3\xA4?q=\xC3\xA4 '#f g", "http://h/a%20b/%C3%A4?q=%C3%A4%20%27#f%20g"},
      {"sc://h/a?'", "sc://h/a?'"},
      {"http://B\xC3\x9C" "CHER.example/", "http://xn--bcher-kva.example/"},
      {"http://fa\xC3\x9F.de/", "http://xn--fa-hia.de/"},  // nontransitional
      {"http://EX%41MPLE.com/", "http://example.com/"},
      {"http://0x7f.1/", "http://127.0.0.1/"},
      {"http://0177.0.0.1/", "http://127.0.0.1/"},
      {"http://2130706433/", "http://127.0.0.1/"},
      {"http://[0:0:0:0:0:0:0:1]/", "http://[::1]/"},
      {"http://[2001:DB8:0:0:1:0:0:1]/", "http://[2001:db8::1:0:0:1]/"},
      {"http://[::ffff:192.168.0.1]/", "http://[::ffff:c0a8:1]/"},
      {"http://u%3A:p@h/", "http://u%3A:p@h/"},
      {"http://a:b@c:d@h/", "http://a:b%40c%3Ad@h/"},
      {"http://:@h/", "http://h/"},
      {"sc://H%41st/", "sc://H%41st/"},
      {"mailto:Someone@Example.COM", "mailto:Someone@Example.COM"},
      {"a: b ?x", "a: b%20?x"},
      {"sc:/..//p", "sc:/.//p"},
      {"sc://h/..", "sc://h/"},
      {"file:///C|/x", "file:///C:/x"},
      {"file://localhost/etc", "file:///etc"},
      {"file:c:\\x", "file:///c:/x"},
  };
  for (const Case& c : cases) EXPECT_EQ(HrefOrError(Parse(c.input)), c.expected) << c.input;
}

TEST(Url, NormalisedTextParsesToItself) {
  for (const char* input : {"HTTPS://EXAMPLE.COM", "http://B\xC3\x9C" "CHER.example/a/../b?x#y",
                            "sc:/..//p", "file:///C|/x", "a: b ?x"}) {
    const Result<Url, ParseError> url = Parse(input);
    ASSERT_TRUE(url.ok()) << input;
    const Result<Url, ParseError> again = Parse(url->href());
    ASSERT_TRUE(again.ok()) << url->href();
    EXPECT_EQ(*again, *url);
  }
}

TEST(Url, AccessorsGiveTheSerialisedComponents) {
  const Result<Url, ParseError> url = Parse("HTTPS://us%65r:p%40ss@Example.COM:8443/a/b?c=d#e");
  ASSERT_TRUE(url.ok());
  EXPECT_EQ(url->scheme(), "https");
  EXPECT_EQ(url->username(), "us%65r");
  EXPECT_EQ(url->password(), "p%40ss");
  EXPECT_EQ(url->host(), "example.com");
  EXPECT_EQ(url->port(), 8443);
  EXPECT_EQ(url->path(), "/a/b");
  EXPECT_EQ(url->query(), "c=d");
  EXPECT_EQ(url->fragment(), "e");

  const Result<Url, ParseError> bare = Parse("http://h");
  ASSERT_TRUE(bare.ok());
  EXPECT_EQ(bare->port(), std::nullopt);
  EXPECT_EQ(bare->path(), "/");
  EXPECT_EQ(bare->query(), std::nullopt);
  EXPECT_EQ(bare->fragment(), std::nullopt);

  const Result<Url, ParseError> empty_parts = Parse("http://h/?#");
  ASSERT_TRUE(empty_parts.ok());
  EXPECT_EQ(empty_parts->query(), "");
  EXPECT_EQ(empty_parts->fragment(), "");

  const Result<Url, ParseError> opaque = Parse("mailto:x@y");
  ASSERT_TRUE(opaque.ok());
  EXPECT_EQ(opaque->host(), std::nullopt);
  EXPECT_EQ(opaque->path(), "x@y");

  const Result<Url, ParseError> no_authority = Parse("sc:/.//p");
  ASSERT_TRUE(no_authority.ok());
  EXPECT_EQ(no_authority->path(), "//p");

  const Result<Url, ParseError> file = Parse("file:///etc/hosts");
  ASSERT_TRUE(file.ok());
  EXPECT_EQ(file->host(), "");
}

TEST(Url, JoinResolvesReferences) {
  const Result<Url, ParseError> base = Parse("http://Node.Example:9000/api/v1/x?q=1#f");
  ASSERT_TRUE(base.ok());
  const std::vector<Case> cases = {
      // An absolute path replaces the whole path and drops the query and fragment.
      {"/model/0x2a", "http://node.example:9000/model/0x2a"},
      {"/data/0x2a", "http://node.example:9000/data/0x2a"},
      {"y", "http://node.example:9000/api/v1/y"},
      {"../y", "http://node.example:9000/api/y"},
      {"../../../../y", "http://node.example:9000/y"},
      {"?r=2", "http://node.example:9000/api/v1/x?r=2"},
      {"#g", "http://node.example:9000/api/v1/x?q=1#g"},
      {"", "http://node.example:9000/api/v1/x?q=1"},
      {"//other.example/p", "http://other.example/p"},
      {"https://other.example/p", "https://other.example/p"},
      {"http:y", "http://node.example:9000/api/v1/y"},
      {"http://[::1", "error: invalid IPv6 address"},
      {"//:1/", "error: empty host"},
  };
  for (const Case& c : cases) EXPECT_EQ(HrefOrError(base->Join(c.input)), c.expected) << c.input;
}

TEST(Url, JoinAgainstAnOpaquePathTakesOnlyFragments) {
  const Result<Url, ParseError> base = Parse("mailto:x@y?s");
  ASSERT_TRUE(base.ok());
  EXPECT_EQ(HrefOrError(base->Join("#frag")), "mailto:x@y?s#frag");
  EXPECT_EQ(HrefOrError(base->Join("other")), "error: relative URL with a cannot-be-a-base base");
  EXPECT_EQ(HrefOrError(base->Join("/abs")), "error: relative URL with a cannot-be-a-base base");
  EXPECT_EQ(HrefOrError(base->Join("https://h/")), "https://h/");
}

TEST(Url, EqualityIsEqualityOfSerialisations) {
  const Result<Url, ParseError> a = Parse("HTTPS://Example.com:443");
  const Result<Url, ParseError> b = Parse("https://example.com/");
  const Result<Url, ParseError> c = Parse("https://example.com/x");
  ASSERT_TRUE(a.ok() && b.ok() && c.ok());
  EXPECT_EQ(*a, *b);
  EXPECT_FALSE(*a == *c);
}

TEST(Url, InternationalHostsParseFromManyThreads) {
  std::vector<std::thread> threads;
  std::vector<int> mismatches(8, 0);
  for (std::size_t t = 0; t < mismatches.size(); ++t) {
    threads.emplace_back([&mismatches, t] {
      for (int i = 0; i < 200; ++i) {
        const Result<Url, ParseError> url = Parse("https://B\xC3\x9C" "CHER.example/");
        if (!url.ok() || url->href() != "https://xn--bcher-kva.example/") ++mismatches[t];
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int count : mismatches) EXPECT_EQ(count, 0);
}

}  // namespace
}  // namespace veln::url
