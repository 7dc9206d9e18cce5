/*
 * Compares nothing itself: it writes a batch of requests to a temporary text file, runs a Python
 * script over it once, and splits the printed lines back into rows. Failures come in two kinds,
 * and only those marked unavailable let a test skip. The hex helpers convert between bytes and the
 * text fields that travel in these rows.
 */
#include "tests/keys/oracle_client.h"

#include <sodium.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace veln::keys::testing {
namespace {

constexpr const char* kPython = "/usr/bin/python3";

std::string ReadAll(FILE* pipe) {
  std::string out;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  return out;
}

OracleFailure Unavailable(std::string message) { return {true, std::move(message)}; }

}  // namespace

Result<std::vector<OracleRow>, OracleFailure> RunOracle(const std::vector<OracleRow>& requests) {
  const char* oracle = std::getenv("VELN_KEYS_ORACLE");
  if (oracle == nullptr) return Err(Unavailable("VELN_KEYS_ORACLE is not set"));
  if (access(kPython, X_OK) != 0) return Err(Unavailable("no /usr/bin/python3 on this machine"));

  char path[] = "/tmp/veln_keys_oracle_XXXXXX";
  // mkstemp replaces the X characters in place, so path must be a writable array.
  const int fd = mkstemp(path);
  if (fd < 0) return Err(OracleFailure{false, "cannot create a request file"});
  close(fd);
  {
    // The inner scope closes the file, which flushes it before the script opens it.
    std::ofstream file(path);
    for (const OracleRow& request : requests) {
      // Fields are split on whitespace when read, so an empty one would vanish; "-" keeps its
      // place and is turned back below.
      for (const std::string& field : request) file << (field.empty() ? "-" : field) << ' ';
      file << '\n';
    }
  }
  // Merging stderr into the pipe is what lets the ModuleNotFoundError search see Python's
  // traceback.
  const std::string command = std::string(kPython) + " '" + oracle + "' '" + path + "' 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  // Reading to the end before pclose keeps the script from blocking on a full pipe.
  const std::string output = pipe ? ReadAll(pipe) : "";
  const int status = pipe ? pclose(pipe) : -1;
  unlink(path);
  if (status != 0) {
    if (output.find("ModuleNotFoundError") != std::string::npos) return Err(Unavailable(output));
    return Err(OracleFailure{false, "oracle failed: " + output});
  }

  std::vector<OracleRow> rows;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    OracleRow row;
    for (std::string field; fields >> field;) row.push_back(field == "-" ? "" : field);
    rows.push_back(std::move(row));
  }
  // Rows are matched to requests by position, so one extra line, even a warning on stderr, fails
  // the batch.
  if (rows.size() != requests.size())
    return Err(OracleFailure{false, "oracle answered: " + output});
  return rows;
}

std::string Hex(std::span<const std::uint8_t> bytes) {
  // sodium_bin2hex also writes a terminating NUL: 3 bytes need 7 characters, and pop_back leaves
  // 6.
  std::string hex(bytes.size() * 2 + 1, '\0');
  sodium_bin2hex(hex.data(), hex.size(), bytes.data(), bytes.size());
  hex.pop_back();
  return hex;
}

std::string HexOfText(std::string_view text) {
  return Hex({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

std::vector<std::uint8_t> FromHex(std::string_view hex) {
  std::vector<std::uint8_t> bytes(hex.size() / 2);
  std::size_t length = 0;
  sodium_hex2bin(bytes.data(), bytes.size(), hex.data(), hex.size(), nullptr, &length, nullptr);
  bytes.resize(length);
  return bytes;
}

}  // namespace veln::keys::testing
