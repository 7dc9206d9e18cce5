// Differential test against Node's built-in URL class: a few hundred generated URLs mixing
// letter case, credentials, every host kind, ports, dot segments and percent signs must serialise
// (or fail) the same way in both.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "tests/url/json.h"
#include "tests/url/test_data.h"
#include "url/url.h"

namespace veln::url {
namespace {

// Feeds one list of generated inputs to both Node and this library and compares the results by
// position. GenerateInputs builds the list from a fixed seed, AskNode passes it to a script
// through a temporary file and parses the JSON printed back, and ParseInput does the library's
// half. The answer for an input is either the serialised URL or null for a refusal. One known
// difference is counted instead of reported. The test is skipped when Node or the script's path is
// not available.
constexpr const char* kNode = "/usr/bin/node";

template <std::size_t N>
std::string Pick(std::mt19937& random, const std::array<const char*, N>& choices) {
  // The distribution's upper bound is inclusive, hence N - 1, and N must not be 0. Repeating an
  // entry in a table makes it more likely: three of the seven credentials are empty.
  return choices[std::uniform_int_distribution<std::size_t>(0, N - 1)(random)];
}

struct Input {
  std::string text;
  std::string base;  // empty: parsed on its own
};

std::vector<Input> GenerateInputs(std::size_t count) {
  static constexpr std::array<const char*, 12> kSchemes = {
      "http", "HTTP", "hTTps", "ws", "WSS", "ftp", "Ftp", "file", "FiLe", "sc", "Foo+Bar.-1",
      "https"};
  static constexpr std::array<const char*, 7> kCredentials = {"", "", "", "user@", "User:Pa%3Ass@",
                                                              "a:b:c@d@", ":@"};
  // Some literals are split after an escape because \x takes in every hex digit that follows:
  // without the split, the c of "cher" would join \xBC.
  static constexpr std::array<const char*, 34> kHosts = {
      "example.com", "EXAMPLE.com", "ExAmPlE.CoM.", "127.0.0.1", "0x7F.0.0.1", "0177.0.0.1",
      "2130706433", "1.2.3", "0x100000000", "256.0.0.1", "1.2.3.4.5", "09.1", "[::1]",
      "[0:0:0:0:0:0:0:1]", "[2001:DB8::1:0:0:1]", "[::ffff:192.168.0.1]", "[1:2:3:4:5:6:7:8]",
      "[1::2::3]", "[::1.2.3.256]", "b\xC3\xBC" "cher.de", "B\xC3\x9C" "CHER.de",
      "\xE4\xBE\x8B\xE3\x81\x88.\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88",
      "\xD0\xBF\xD1\x80\xD0\xB8\xD0\xBC\xD0\xB5\xD1\x80.\xD1\x80\xD1\x84",
      "\xEF\xBD\x85\xEF\xBD\x98\xEF\xBD\x81\xEF\xBD\x8D\xEF\xBD\x90\xEF\xBD\x8C\xEF\xBD\x85.com",
      "xn--bcher-kva.de", "fa\xC3\x9F.de", "a%41.com", "%zz.com", "exa mple.com", "", "a..b",
      "x_y-z.com", "xn--a.com", "a%00b"};
  // Includes default ports, which a URL drops for the matching scheme (80 for http, 443 for https,
  // 21 for ftp), the largest port, 65535, and the first one beyond it.
  static constexpr std::array<const char*, 10> kPorts = {"", "", ":80", ":443", ":21", ":0",
                                                         ":65535", ":65536", ":08080", ":x"};
  static constexpr std::array<const char*, 16> kPaths = {
      "", "/", "/a/b/../c", "/./a/.", "/%2e%2E/x", "/a%2fb", "/\xC3\xA4/\xC3\xB6", "/a b",
      "\\a\\b", "/a/../../..", "/C|/x", "/%", "/%zz", "/a/.%2E/b", "//x", "/{}`^|"};
  static constexpr std::array<const char*, 6> kQueries = {"", "", "?", "?a=b&c=d",
                                                          "?q=\xC3\xA4 '\"", "?%41<>"};
  static constexpr std::array<const char*, 5> kFragments = {"", "", "#", "#frag", "#a b`<"};
  // None of these may be empty, since an empty base marks an input that is parsed on its own.
  static constexpr std::array<const char*, 4> kBases = {
      "http://Node.Example:9000/api/v1/x?q=1#f", "file:///C:/dir/file", "sc://h/a/b", "ws://h/"};
  static constexpr std::array<const char*, 8> kReferencePrefixes = {"", "/", "//", "\\", "..",
                                                                    "./", "../..", "?"};
  // The fixed seed makes a given build produce the same inputs on each run, so a failure can be
  // repeated. The standard does not fix how a distribution maps random numbers, so another
  // standard library may produce other URLs.
  std::mt19937 random(20261221);
  std::vector<Input> inputs;
  while (inputs.size() < count) {
    inputs.push_back({Pick(random, kSchemes) + "://" + Pick(random, kCredentials) +
                          Pick(random, kHosts) + Pick(random, kPorts) + Pick(random, kPaths) +
                          Pick(random, kQueries) + Pick(random, kFragments),
                      ""});
  }
  // References resolved against a base, the way the proxy client builds its request URLs.
  for (int i = 0; i < 100; ++i) {
    inputs.push_back({Pick(random, kReferencePrefixes) + Pick(random, kPaths) +
                          Pick(random, kQueries) + Pick(random, kFragments),
                      Pick(random, kBases)});
  }
  // A few without an authority: opaque paths, and paths of special URLs with one slash.
  for (const char* text : {"mailto:Someone@Example.com", "data:text/plain,A%2", "HTTP:example.com",
                           "sc:/a/../b", "http:/Example.com/a", "javascript:alert(1)"}) {
    inputs.push_back({text, ""});
  }
  return inputs;
}

Result<Url, ParseError> ParseInput(const Input& input) {
  // Must agree with AskNode, which sends null for an empty base, or the two sides would resolve
  // different things.
  if (input.base.empty()) return Parse(input.text);
  return Parse(input.base).value().Join(input.text);
}

// Node 20's parser drops the whole path of a non-special URL whose dot segments climb to or above
// the root ("sc://h/.." gives "sc://h"); the Standard leaves one empty segment ("sc://h/").
bool IsKnownNodeDeviation(const Url& url, const std::string& node_href) {
  const bool special = url.scheme() == "http" || url.scheme() == "https" || url.scheme() == "ws" ||
                       url.scheme() == "wss" || url.scheme() == "ftp" || url.scheme() == "file";
  // Just a non-special URL whose path is exactly "/" can be the known case; other differences are
  // left for the test to report.
  if (special || url.path() != "/") return false;
  std::string without_path = url.href();
  without_path.erase(static_cast<std::size_t>(url.path().data() - url.href().data()), 1);
  return without_path == node_href;
}

// Runs the Node oracle on the inputs; nullopt when it cannot be run.
std::optional<testing::JsonValue> AskNode(const std::string& script,
                                          const std::vector<Input>& inputs) {
  std::string list = "[";
  for (const Input& input : inputs) {
    if (list.size() > 1) list += ',';
    list += "[" + testing::JsonQuote(input.text) + "," +
            (input.base.empty() ? "null" : testing::JsonQuote(input.base)) + "]";
  }
  list += "]";
  // A writable array and not a string constant, because mkstemp replaces the X characters in place
  // with the name it chose.
  char path[] = "/tmp/veln_url_inputs_XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return std::nullopt;
  // The call is needed just to create a unique file; the stream below opens it again by name.
  close(fd);
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before Node starts reading it.
  std::ofstream(path, std::ios::binary) << list;
  // The inputs travel in the file and not on the command line, so their quotes, spaces and
  // backslashes do not reach the shell.
  const std::string command = std::string(kNode) + " '" + script + "' '" + path + "'";
  std::string output;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    std::array<char, 4096> chunk;
    std::size_t n;
    // Reads until the pipe is closed, in chunks, since the answer can be longer than one buffer.
    while ((n = std::fread(chunk.data(), 1, chunk.size(), pipe)) > 0) {
      output.append(chunk.data(), n);
    }
    pclose(pipe);
  }
  // Comes after pclose, which waits for the command to end, so the file is not removed while Node
  // may still need it.
  std::remove(path);
  // If the pipe could not be opened, output is still empty. Empty text is not a JSON value, so the
  // result is nullopt.
  return testing::ParseJson(output);
}

TEST(NodeDifferential, GeneratedUrlsSerialiseAsNodeDoes) {
  if (access(kNode, X_OK) != 0) GTEST_SKIP() << kNode << " is not installed";
  const std::optional<std::string> script = testing::EnvironmentPath("VELN_NODE_URL_ORACLE");
  if (!script) GTEST_SKIP() << "VELN_NODE_URL_ORACLE is not set";

  const std::vector<Input> inputs = GenerateInputs(400);
  const std::optional<testing::JsonValue> answers = AskNode(*script, inputs);
  ASSERT_TRUE(answers && answers->array()) << "the Node oracle gave no answer";
  // Answers are matched to inputs by index, so a missing one would shift the rest or send the loop
  // past the end.
  ASSERT_EQ(answers->array()->size(), inputs.size());

  int parsed = 0;
  int deviations = 0;
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    // Adds the input to the messages of this round, with control characters escaped so that they
    // can be read.
    SCOPED_TRACE("input " + testing::JsonQuote(inputs[i].text) + " base " +
                 testing::JsonQuote(inputs[i].base));
    const testing::JsonValue& expected = (*answers->array())[i];
    const Result<Url, ParseError> url = ParseInput(inputs[i]);
    if (expected.is_null()) {
      // The message is built just when the check fails, which is when url holds a value and href()
      // can be called.
      EXPECT_FALSE(url.ok()) << "Node refuses it, we give " << url->href();
      continue;
    }
    // An answer that is neither null nor a string breaks the exchange format, and the pointer is
    // dereferenced below.
    ASSERT_NE(expected.string(), nullptr);
    if (!url.ok()) {
      ADD_FAILURE() << "Node gives " << *expected.string() << ", we fail with "
                    << Message(url.error());
      // Moves on without ending the test, so one run reports the mismatches of the remaining
      // inputs too.
      continue;
    }
    // Counts inputs that both sides accept, including those with the known deviation.
    ++parsed;
    if (IsKnownNodeDeviation(*url, *expected.string())) {
      ++deviations;
      continue;
    }
    EXPECT_EQ(url->href(), *expected.string());
  }
  // The generator is meant to produce mostly valid URLs, and a good share of failures.
  EXPECT_GT(parsed, 250);
  // There are 506 inputs: 400 full URLs, 100 references and 6 fixed texts. Staying below 480 means
  // that at least 27 were not accepted by both sides.
  EXPECT_LT(parsed, 480);
  // Caps the exemption, so that a wider change in path handling cannot hide behind it.
  EXPECT_LT(deviations, 20);
}

}  // namespace
}  // namespace veln::url
