// Where the tests find the shared public test data: the directory named by VELN_TESTDATA, which
// the build sets to ../shared/testdata beside the project. Tests that need a file skip when it is
// absent.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <optional>

namespace veln::testing {

inline std::optional<std::filesystem::path> TestdataFile(const std::filesystem::path& relative) {
  const char* root = std::getenv("VELN_TESTDATA");
  if (root == nullptr) return std::nullopt;
  std::filesystem::path file = std::filesystem::path(root) / relative;
  if (!std::filesystem::is_regular_file(file)) return std::nullopt;
  return file;
}

}  // namespace veln::testing
