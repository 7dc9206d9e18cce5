/*
 * Builds one Python object from a stream of write calls, using a stack of open containers. Scalars
 * go through Put, which hands them to the innermost container or makes them the result; Close pops
 * a container and Puts it into the one below, so nesting needs no recursion. Inside a dict, writes
 * alternate between key and value. Once error_ is set, later writes change nothing and Take
 * returns that error.
 */
#include "python/forms/py_value_sink.h"

#include <limits>

namespace veln::py {
namespace {

// Joins two 64-bit halves as Python ints: 2^64 + 5 splits into high 1 and low 5 and becomes (1 <<
// 64) | 5. Returns a new reference, or null with an exception set.
PyObject* FromUInt128(unsigned __int128 value) {
  const auto high = static_cast<unsigned long long>(value >> 64);
  const auto low = static_cast<unsigned long long>(value);
  if (high == 0) return PyLong_FromUnsignedLongLong(low);
  Ref high_part = Ref::Steal(PyLong_FromUnsignedLongLong(high));
  Ref shift = Ref::Steal(PyLong_FromLong(64));
  if (!high_part || !shift) return nullptr;
  Ref shifted = Ref::Steal(PyNumber_Lshift(high_part.get(), shift.get()));
  Ref low_part = Ref::Steal(PyLong_FromUnsignedLongLong(low));
  if (!shifted || !low_part) return nullptr;
  return PyNumber_Or(shifted.get(), low_part.get());
}

// Values outside the long long range go through their unsigned magnitude. For -2^127, value + 1 is
// -(2^127 - 1), whose negation still fits; adding 1 after the cast gives 2^127, which Python then
// negates.
PyObject* FromInt128(__int128 value) {
  if (value >= std::numeric_limits<long long>::min() &&
      value <= std::numeric_limits<long long>::max()) {
    return PyLong_FromLongLong(static_cast<long long>(value));
  }
  if (value > 0) return FromUInt128(static_cast<unsigned __int128>(value));
  // The magnitude of the most negative value does not fit in the signed type.
  Ref magnitude = Ref::Steal(FromUInt128(static_cast<unsigned __int128>(-(value + 1)) + 1));
  if (!magnitude) return nullptr;
  return PyNumber_Negative(magnitude.get());
}

}  // namespace

void PyValueSink::None() { Put(Py_NewRef(Py_None)); }
void PyValueSink::Bool(bool value) { Put(PyBool_FromLong(value)); }
void PyValueSink::Int(std::int64_t value) { Put(PyLong_FromLongLong(value)); }
void PyValueSink::UInt(std::uint64_t value) { Put(PyLong_FromUnsignedLongLong(value)); }
void PyValueSink::Int128(__int128 value) {
  if (!failed()) Put(FromInt128(value));
}
void PyValueSink::UInt128(unsigned __int128 value) {
  if (!failed()) Put(FromUInt128(value));
}
void PyValueSink::Float(double value) { Put(PyFloat_FromDouble(value)); }

void PyValueSink::Str(std::string_view value) {
  if (failed()) return;
  Put(PyUnicode_DecodeUTF8(value.data(), static_cast<Py_ssize_t>(value.size()), "strict"));
}

void PyValueSink::Bytes(std::span<const std::uint8_t> value) {
  if (failed()) return;
  Put(PyBytes_FromStringAndSize(reinterpret_cast<const char*>(value.data()),
                                static_cast<Py_ssize_t>(value.size())));
}

void PyValueSink::BeginDict() { Begin(Kind::kDict, failed() ? nullptr : PyDict_New()); }
void PyValueSink::BeginList() { Begin(Kind::kList, failed() ? nullptr : PyList_New(0)); }
// A tuple's size is fixed when it is created, and the element count is not known yet, so a growing
// list stands in until Close.
void PyValueSink::BeginTuple() { Begin(Kind::kTuple, failed() ? nullptr : PyList_New(0)); }

void PyValueSink::Begin(Kind kind, PyObject* new_container) {
  if (failed()) return;
  // Earlier failures have already returned, so null here means the interpreter has just refused
  // the container and its exception is pending.
  if (new_container == nullptr) return Fail();
  open_.push_back({kind, Ref::Steal(new_container), Ref()});
}

void PyValueSink::Close() {
  if (failed()) return;
  if (open_.empty()) ResultAccessFailure("a container closed that was never opened");
  // Popped before the Put below, so that Put sees the parent as the innermost container and not
  // the one being closed.
  Open closed = std::move(open_.back());
  open_.pop_back();
  if (closed.key) ResultAccessFailure("a dict closed with a key but no value");
  if (closed.kind == Kind::kTuple) return Put(PyList_AsTuple(closed.container.get()));
  Put(closed.container.release());
}

void PyValueSink::Put(PyObject* new_reference) {
  // Ownership is taken before the failure check, so an object made after the sink has failed is
  // still released.
  Ref value = Ref::Steal(new_reference);
  if (failed()) return;
  if (!value) return Fail();
  if (open_.empty()) {
    if (result_) ResultAccessFailure("a second value written at the top level");
    result_ = std::move(value);
    return;
  }
  Open& into = open_.back();
  // Lists and tuples under construction both append. The container takes its own reference, and
  // value drops its one on return.
  if (into.kind != Kind::kDict) {
    if (PyList_Append(into.container.get(), value.get()) < 0) Fail();
  } else if (!into.key) {
    into.key = std::move(value);
  } else {
    // Moving the key out empties the slot for the next pair: Str("a") fills it, Int(1) stores "a":
    // 1 and leaves it empty.
    const Ref key = std::move(into.key);
    if (PyDict_SetItem(into.container.get(), key.get(), value.get()) < 0) Fail();
  }
}

void PyValueSink::Fail() {
  // The exception is fetched first, so the containers are released after it has been saved.
  error_ = PyError::Fetch();
  open_.clear();
  result_ = Ref();
}

PyResult PyValueSink::Take() && {
  // Checked first, because Fail empties both the stack and the result, which would otherwise look
  // like an incomplete value.
  if (error_) return Err(std::move(*error_));
  if (!open_.empty() || !result_) ResultAccessFailure("an incomplete value taken from the sink");
  return std::move(result_);
}

}  // namespace veln::py
