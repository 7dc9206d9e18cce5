// The result conversion: a record of the library as the Python object a method returns. The
// record's Python form (types/form/write.h) is built as plain values, then turned into namespaces
// (forms/namespace.h). Versioned records are written as they are ({"V1": ...}); a caller that
// hands over an inner version record gets its fields at the top level.
//
// Callable from any thread: it takes the interpreter lock itself for as long as it builds Python
// objects. The returned object (or a Python exception in the error) must be dropped with the lock
// held, which the hand-over to the event loop does.
#pragma once

#include "python/forms/namespace.h"
#include "python/forms/py_value_sink.h"
#include "python/kit/interpreter_lock.h"
#include "python/kit/py_error.h"
#include "types/form/write.h"

namespace veln::py {

namespace internal {

// A failure while writing the tree, as RuntimeError with its text.
PyError WriteFailure(const PyError& error);

}  // namespace internal

// The record's plain value tree, before the namespace step (lock held). A failure to write it is
// RuntimeError with the failure's text.
template <class T>
PyResult to_py_tree(const T& record) {
  PyValueSink sink;
  types::form::Write(record, sink);
  PyResult tree = std::move(sink).Take();
  if (!tree.ok()) return Err(internal::WriteFailure(tree.error()));
  return tree;
}

template <class T>
PyResult to_py_obj(const T& record) {
  InterpreterLock lock;
  VELN_TRY(Ref tree, to_py_tree(record));
  return dict_to_ns(tree.get());
}

}  // namespace veln::py
