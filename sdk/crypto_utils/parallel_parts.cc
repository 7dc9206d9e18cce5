/*
 * Counts the CPUs in the scheduler's affinity mask and answers 1 when the mask cannot be read.
 */
#include "sdk/crypto_utils/parallel_parts.h"

#include <sched.h>

namespace veln::sdk::crypto_utils {

std::size_t UsableCpus() {
  cpu_set_t cpus;
  CPU_ZERO(&cpus);
  if (sched_getaffinity(0, sizeof(cpus), &cpus) != 0) return 1;
  const int count = CPU_COUNT(&cpus);
  return count > 0 ? static_cast<std::size_t>(count) : 1;
}

}  // namespace veln::sdk::crypto_utils
