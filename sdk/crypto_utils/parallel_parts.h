// RunParts: runs one piece of byte work split into parts, all at once, each part on a CPU of its
// own. Part 0 runs on the calling thread and every other part on a thread started for it, which
// ends before RunParts returns: no pool outlives the call, and nothing is started before the first
// call. A thread that cannot be started leaves its part to the calling thread, so the work always
// completes.
#pragma once

#include <cstddef>
#include <system_error>
#include <thread>
#include <vector>

namespace veln::sdk::crypto_utils {

// The number of CPUs the calling thread may run on (its affinity mask), at least 1.
std::size_t UsableCpus();

template <class Part>
void RunParts(std::size_t count, const Part& part) {
  std::vector<std::thread> helpers;
  std::vector<std::size_t> left_over;
  if (count > 1) helpers.reserve(count - 1);
  for (std::size_t index = 1; index < count; ++index) {
    try {
      helpers.emplace_back([&part, index] { part(index); });
    } catch (const std::system_error&) {
      left_over.push_back(index);
    }
  }
  if (count > 0) part(0);
  for (const std::size_t index : left_over) part(index);
  for (std::thread& helper : helpers) helper.join();
}

}  // namespace veln::sdk::crypto_utils
