// RunUnlockedIfLarge: runs byte work on `bytes` bytes with the interpreter lock released, so that
// other Python threads run meanwhile, when the work is large enough to be worth it; below the
// threshold, giving the lock up and waiting to take it back costs more than it frees. The work
// must touch no Python object and may read only memory that no Python code can change meanwhile
// (the contents of a `bytes` object, or an object nothing else has seen yet). Lock held on entry
// and on return.
#pragma once

#include <cstddef>

#include "python/kit/python.h"

namespace veln::py {

inline constexpr std::size_t kUnlockedWorkFromBytes = std::size_t{64} << 10;

template <class Work>
void RunUnlockedIfLarge(std::size_t bytes, const Work& work) {
  if (bytes < kUnlockedWorkFromBytes) {
    work();
    return;
  }
  PyThreadState* const state = PyEval_SaveThread();
  work();
  PyEval_RestoreThread(state);
}

}  // namespace veln::py
