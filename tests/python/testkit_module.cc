// veln_sdk_testkit: a test-only extension module that exposes the binding kit, the value sink and
// the result and error conversions to pytest. It is built with the tests and never installed.
//
// Kit's static methods cover every binding shape and extractor; Probe has instances holding a
// native value, for the instance method shapes; the sample record exercises every value the
// Python form can hold.
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "python/forms/errors.h"
#include "python/forms/object_result.h"
#include "python/forms/py_value_sink.h"
#include "python/forms/result.h"
#include "python/kit/extract.h"
#include "python/kit/method.h"
#include "python/kit/new_value.h"
#include "python/kit/static_class.h"
#include "tests/python/test_module.h"
#include "types/base/address.h"
#include "types/bcs/decode.h"
#include "types/object/object.h"
#include "types/object/object_id.h"
#include "types/record/declare.h"

namespace veln::py {
namespace {

using types::record::Field;

// kFields pairs each key with a member pointer. It is a function because its body may name members
// declared further down, which the initializer of a static data member could not.
struct Inner {
  static constexpr std::string_view kName = "Inner";
  static constexpr auto kFields() { return std::tuple{Field("b", &Inner::b)}; }
  std::uint64_t b = 0;
};

// Serves as the variant of Event that carries named fields of its own.
struct Moved {
  static constexpr std::string_view kName = "Moved";
  static constexpr auto kFields() { return std::tuple{Field("to", &Moved::to)}; }
  std::uint32_t to = 0;
};

// Has one variant of each shape: no payload, a single value, a pair, and a record with fields. The
// inherited constructors let Sample build an Event straight from any of them.
struct Event : types::record::Enum<"Event", types::record::UnitKind<"Started">,
                                   types::record::NewtypeKind<"Versioned", std::uint64_t>,
                                   types::record::PairKind<"Renamed", std::string, std::string>,
                                   Moved> {
  using Enum::Enum;
};

// A byte string marked as bytes.
struct Blob {
  std::vector<std::uint8_t> bytes;
  // Choosing the Bytes call here is what sets this type apart from Sample::raw, a bare vector of
  // the same element type that carries no such mark.
  void WriteForm(types::form::ValueSink& sink) const { sink.Bytes(bytes); }
};

struct Sample {
  static constexpr std::string_view kName = "Sample";
  // A member is part of the form only if it is listed here, so a new one needs an entry as well.
  // owner and pool have the same C++ type, but the entry for pool names HexAccountAddress as its
  // form.
  static constexpr auto kFields() {
    return std::tuple{Field("small", &Sample::small),
                      Field("big", &Sample::big),
                      Field("wide", &Sample::wide),
                      Field("negative_wide", &Sample::negative_wide),
                      Field("flag", &Sample::flag),
                      Field("ratio", &Sample::ratio),
                      Field("text", &Sample::text),
                      Field("blob", &Sample::blob),
                      Field("raw", &Sample::raw),
                      Field("absent", &Sample::absent),
                      Field("present", &Sample::present),
                      Field("pair", &Sample::pair),
                      Field("by_number", &Sample::by_number),
                      Field("by_name", &Sample::by_name),
                      Field("events", &Sample::events),
                      Field("owner", &Sample::owner),
                      Field<types::HexAccountAddress>("pool", &Sample::pool),
                      Field("id", &Sample::id),
                      Field("empty", &Sample::empty)};
  }
  std::int64_t small = -5;
  // 2^64 - 1 does not fit a signed 64-bit integer, so it shows whether the unsigned path is kept.
  std::uint64_t big = std::numeric_limits<std::uint64_t>::max();
  // All 128 bits set, 2^128 - 1, which no 64-bit conversion can carry.
  unsigned __int128 wide = ~static_cast<unsigned __int128>(0);
  // The smallest signed 128-bit value, -2^127. The shift is done on the unsigned type because the
  // bit it sets is the sign bit of the signed one.
  __int128 negative_wide = static_cast<__int128>(static_cast<unsigned __int128>(1) << 127);
  bool flag = true;
  double ratio = 0.25;
  // The two escaped bytes are one character in UTF-8, so the text has six bytes but five
  // characters.
  std::string text = "h\xc3\xa9llo";
  // Contains a zero byte, which would cut off a NUL-terminated copy, and 255, which cannot occur
  // in UTF-8 text.
  Blob blob{{0, 1, 255}};
  std::vector<std::uint8_t> raw{7, 8};
  std::optional<std::uint64_t> absent;
  std::optional<Inner> present = Inner{9};
  std::tuple<std::uint8_t, Inner> pair{3, Inner{4}};
  // Listed as 2, 1 but iterated as 1, 2, since std::map orders its keys. by_name likewise yields
  // "0xab" before "x".
  std::map<std::uint64_t, Inner> by_number{{2, Inner{20}}, {1, Inner{10}}};
  std::map<std::string, std::uint64_t> by_name{{"x", 1}, {"0xab", 2}};
  std::vector<Event> events{Event(types::record::UnitKind<"Started">{}),
                            Event(types::record::NewtypeKind<"Versioned", std::uint64_t>{5}),
                            Event(types::record::PairKind<"Renamed", std::string, std::string>{
                                "a", "b"}),
                            Event(Moved{6})};
  // Bytes not listed are zero. The leading zero byte must survive in the text, which a form that
  // trimmed leading zeros would lose.
  types::VelnAddress owner{types::Bytes32{0x00, 0x01}};
  types::VelnAddress pool{types::Bytes32{0xab}};
  types::ObjectID id{types::Bytes32{0xff}};
  std::map<std::string, std::uint64_t> empty;
};

// A text that is not UTF-8, deep inside a tree: the sink fails there.
struct BrokenText {
  static constexpr std::string_view kName = "BrokenText";
  static constexpr auto kFields() {
    return std::tuple{Field("before", &BrokenText::before), Field("inner", &BrokenText::inner)};
  }
  // These records come before the bad text, so the sink already holds finished values when it
  // fails and has to let go of them.
  std::vector<Inner> before{Inner{1}, Inner{2}};
  // The byte 0xff is not valid anywhere in UTF-8. The good string before it puts the failure
  // inside a list already begun.
  std::vector<std::string> inner{"fine", "\xff"};
};

// A dict keyed by a list, which Python refuses.
struct UnhashableKey {
  void WriteForm(types::form::ValueSink& sink) const {
    sink.BeginDict();
    // A sound entry goes in first, so the dict is not empty when the bad key arrives.
    sink.Key("ok");
    sink.UInt(1);
    // This list starts where a key is due, so [2] becomes the key and "value" its value. Python
    // lists have no hash, hence the refusal.
    sink.BeginList();
    sink.UInt(2);
    sink.EndList();
    sink.Str("value");
    sink.EndDict();
  }
};

// Take consumes the sink, so it comes after the whole record is written, and it hands back either
// the value or the error.
PyResult PlainForm(const Sample& sample) {
  PyValueSink sink;
  types::form::Write(sample, sink);
  return std::move(sink).Take();
}

PyResult Bound(const Arguments& args) {
  VELN_TRY(Ref given, Checked(PyDict_New()));
  // The bound must equal the number of parameters in the signature of bind: a, b, c and d.
  for (std::size_t i = 0; i < 4; ++i) {
    const Argument argument = args[i];
    // A null value marks a parameter that was not passed, so bind(1, d=4) gives {'a': 1, 'd': 4}.
    // An explicit None is an object and is kept.
    if (argument.value == nullptr) continue;
    const std::string name(argument.name);
    // The call takes its own reference to the value and wants a NUL-terminated key, which the
    // std::string copy provides.
    if (PyDict_SetItemString(given.get(), name.c_str(), argument.value) < 0) {
      return Err(PyError::Fetch());
    }
  }
  return given;
}

PyResult Nothing() { return Ref::Borrow(Py_None); }

template <class T>
PyResult AsInteger(const Arguments& args) {
  VELN_TRY(const T value, Extract<T>(args[0]));
  // T is at most 64 bits wide in the uses below, so both calls widen without loss. The unsigned
  // one is needed for u64 values above the signed maximum.
  if constexpr (std::numeric_limits<T>::is_signed) {
    return Checked(PyLong_FromLongLong(value));
  } else {
    return Checked(PyLong_FromUnsignedLongLong(value));
  }
}

PyResult AsOptionalU32(const Arguments& args) {
  VELN_TRY(const std::optional<std::uint32_t> value,
           Extract<std::optional<std::uint32_t>>(args[0]));
  // The test is on the optional and not on the number, so 0 comes back as 0.
  if (!value) return Ref::Borrow(Py_None);
  return Checked(PyLong_FromUnsignedLong(*value));
}

PyResult AsFloat(const Arguments& args) {
  VELN_TRY(const double value, Extract<double>(args[0]));
  return Checked(PyFloat_FromDouble(value));
}

PyResult WithDefault(const Arguments& args) {
  // The default is repeated in the signature of with_default below; the two must be changed
  // together.
  VELN_TRY(const double value, ExtractOr(args[0], 120.0));
  return Checked(PyFloat_FromDouble(value));
}

PyResult AsStr(const Arguments& args) {
  VELN_TRY(const std::string_view text, Extract<std::string_view>(args[0]));
  return NewStr(text);
}

PyResult AsBytes(const Arguments& args) {
  VELN_TRY(const BytesView bytes, Extract<BytesView>(args[0]));
  return NewBytes(bytes);
}

// The plain form and the result are made from equal samples, so their contents can be compared
// with each other.
PyResult SampleForm() { return PlainForm(Sample{}); }
PyResult SampleResult() { return to_py_obj(Sample{}); }
PyResult BrokenTextResult() { return to_py_obj(BrokenText{}); }
PyResult UnhashableKeyResult() { return to_py_obj(UnhashableKey{}); }

// The conversion run on a thread the interpreter has never seen, as the runtime's workers run it,
// while the calling thread waits without the lock.
PyResult SampleResultFromThread() {
  // Declared outside the block that the thread macros open, because it must outlive that block. It
  // is optional so that the worker can construct the value in place.
  std::optional<PyResult> result;
  // Waiting in join with the interpreter lock held would deadlock, since the worker needs that
  // lock to create Python objects.
  Py_BEGIN_ALLOW_THREADS
  std::thread worker([&result] { result.emplace(to_py_obj(Sample{})); });
  // The join orders the worker's write before the read of the result below, and keeps the captured
  // reference valid while the worker runs.
  worker.join();
  Py_END_ALLOW_THREADS
  return std::move(*result);
}

// A coin of 0x11.. with the balance 5 at version 7, written last by the transaction 0x33.., owned
// as named: "address" (by 0x22..), "shared" (since version 3) or "immutable".
PyResult SampleObject(const Arguments& args) {
  VELN_TRY(const std::string_view owned, Extract<std::string_view>(args[0]));
  // Immutable is the starting value, so a text other than "address" or "shared" leaves the coin
  // immutable.
  types::Owner owner = types::ImmutableOwner{};
  if (owned == "address") {
    types::Bytes32 address;
    address.fill(0x22);
    owner = types::AddressOwner{types::VelnAddress(address)};
  } else if (owned == "shared") {
    owner = types::SharedOwner{types::Version{3}};
  }
  types::Bytes32 id;
  id.fill(0x11);
  types::Bytes32 previous;
  previous.fill(0x33);
  // The balance 5 as a 64-bit number, lowest byte first.
  const std::uint8_t balance[8] = {5, 0, 0, 0, 0, 0, 0, 0};
  return obj_to_py_with_ref(types::Object::create(
      types::ObjectData::new_with_id(types::ObjectID(id), types::CoinType{}, types::Version{7},
                                     balance),
      std::move(owner), types::TransactionDigest(previous)));
}

PyResult ToNamespaces(const Arguments& args) { return dict_to_ns(args[0].value); }

PyResult ParseObjectId(const Arguments& args) {
  VELN_TRY(const std::string_view text, Extract<std::string_view>(args[0]));
  auto id = types::ObjectID::from_str(text);
  if (!id.ok()) return Err(to_py_val_err(id.error()));
  // The text is made from the parsed ID and not echoed from the input, so it shows how the ID was
  // read.
  return NewStr(id->to_string());
}

PyResult DecodeU64(const Arguments& args) {
  VELN_TRY(const BytesView bytes, Extract<BytesView>(args[0]));
  // BCS stores a u64 as eight bytes, lowest first: 05 followed by seven zero bytes decodes to 5.
  auto value = types::bcs::Decode<std::uint64_t>(bytes);
  if (!value.ok()) return Err(to_py_val_err(value.error()));
  return Checked(PyLong_FromUnsignedLongLong(*value));
}

PyResult FailedCall(const Arguments& args) {
  VELN_TRY(const std::string_view text, Extract<std::string_view>(args[0]));
  // The BCS error only carries the given text. to_py_err is used here, not the to_py_val_err of
  // the two readers above, which makes the exception a RuntimeError.
  return Err(to_py_err(types::bcs::Error(std::string(text))));
}

// Python walks the table until its end marker, so kEndOfMethods must remain the last entry.
PyMethodDef kKitMethods[] = {
    Method<"bind(a, b=None, *, c=None, d)", "Return the arguments given, by name.", &Bound>(),
    Method<"nothing()", "Return None.\nTakes no arguments.", &Nothing>(),
    Method<"as_u8(value)", "An unsigned 8-bit integer.", &AsInteger<std::uint8_t>>(),
    Method<"as_i16(value)", "A signed 16-bit integer.", &AsInteger<std::int16_t>>(),
    Method<"as_u64(value)", "An unsigned 64-bit integer.", &AsInteger<std::uint64_t>>(),
    Method<"as_i64(value)", "A signed 64-bit integer.", &AsInteger<std::int64_t>>(),
    Method<"as_optional_u32(value=None)", "None or an unsigned 32-bit integer.",
           &AsOptionalU32>(),
    Method<"as_float(value)", "A float.", &AsFloat>(),
    Method<"with_default(timeout=120.0)", "A float with a default.", &WithDefault>(),
    Method<"as_str(value)", "A str.", &AsStr>(),
    Method<"as_bytes(value)", "A bytes object.", &AsBytes>(),
    Method<"sample_form()", "The sample record's plain Python form.", &SampleForm>(),
    Method<"sample_result()", "The sample record as a result.", &SampleResult>(),
    Method<"sample_result_from_thread()", "The sample record as a result built on a new thread.",
           &SampleResultFromThread>(),
    Method<"broken_text_result()", "A record whose text is not UTF-8, as a result.",
           &BrokenTextResult>(),
    Method<"unhashable_key_result()", "A record with a list as a dict key, as a result.",
           &UnhashableKeyResult>(),
    Method<"sample_object(owner)", "A sample coin as an object result.", &SampleObject>(),
    Method<"to_ns(value)", "The namespace conversion.", &ToNamespaces>(),
    Method<"parse_object_id(text)", "An object ID's text, or ValueError.", &ParseObjectId>(),
    Method<"decode_u64(data)", "A BCS u64, or ValueError.", &DecodeU64>(),
    Method<"failed_call(text)", "RuntimeError with the text.", &FailedCall>(),
    kEndOfMethods,
};

using Probe = Instance<std::string>;

// Declared early to break a cycle: the class needs its method table, the table needs MakeProbe,
// and MakeProbe needs the class.
Result<PyObject*, PyError> ProbeClass();

PyResult MakeProbe(const Arguments& args) {
  VELN_TRY(const std::string_view label, Extract<std::string_view>(args[0]));
  VELN_TRY(PyObject * cls, ProbeClass());
  // The label is copied into the instance because the view only refers to the text of the
  // argument, which the instance may outlive.
  return Probe::New(cls, std::string(label));
}

PyResult Label(PyObject* self) { return NewStr(Probe::Of(self)); }

PyResult Describe(PyObject* self, const Arguments& args) {
  VELN_TRY(const std::string_view prefix, Extract<std::string_view>(args[0]));
  return NewStr(std::string(prefix) + Probe::Of(self));
}

// $self in a signature goes with a function that takes the instance. make has none, so it can be
// called before any probe exists.
PyMethodDef kProbeMethods[] = {
    Method<"make(label)", "A probe holding the label.", &MakeProbe>(),
    Method<"label($self)", "The label.", &Label>(),
    Method<"describe($self, prefix)", "The prefix and the label.", &Describe>(),
    kEndOfMethods,
};

// The local static is built on the first call and shared by later ones, so repeated calls refer to
// the same class.
Result<PyObject*, PyError> KitClass() {
  static StaticClass cls({.name = "Kit",
                          .doc = kDocstring<"Kit(x, *, y=1)", "Test helpers.">.chars,
                          .methods = kKitMethods});
  return cls.Get();
}

// Unlike Kit, this class has instances with a std::string inside, so it supplies the size that
// makes room for the string and the dealloc function that goes with it.
Result<PyObject*, PyError> ProbeClass() {
  static StaticClass cls({.name = "Probe",
                          .doc = "An object holding a native label.",
                          .methods = kProbeMethods,
                          .basic_size = Probe::kBasicSize,
                          .dealloc = &Probe::Dealloc});
  return cls.Get();
}

Status<PyError> Fill(PyObject* module) {
  // Probe is added only if Kit succeeded, so the first error is the one that the import reports.
  Status<PyError> status = AddClass(module, "Kit", KitClass());
  if (status.ok()) status = AddClass(module, "Probe", ProbeClass());
  return status;
}

// Must match the part of the init function's name after PyInit_, which Python derives from the
// module name on import.
constexpr char kName[] = "veln_sdk_testkit";

}  // namespace
}  // namespace veln::py

PyMODINIT_FUNC PyInit_veln_sdk_testkit() {
  return veln::py::InitTestModule<veln::py::kName, &veln::py::Fill>();
}
