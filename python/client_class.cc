/*
 * Defines the Python class VelnClient with its docstring and two unit conversions that use no
 * client state. Each conversion extracts one argument, passes it through the amount helpers and
 * wraps the result as a Python number.
 */
#include "python/client_class.h"

#include "python/amount.h"
#include "python/kit/extract.h"
#include "python/kit/method.h"
#include "python/kit/static_class.h"

namespace veln::py {
namespace {

PyResult ToShannons(const Arguments& args) {
  VELN_TRY(const double veln, Extract<double>(args[0]));
  return Checked(PyLong_FromUnsignedLongLong(VelnToShannons(veln)));
}

PyResult ToVeln(const Arguments& args) {
  VELN_TRY(const std::uint64_t shannons, Extract<std::uint64_t>(args[0]));
  // A double has 53 bits of precision, so a count above 2^53 shannons may come back rounded.
  return Checked(PyFloat_FromDouble(ShannonsToVeln(shannons)));
}

// In the order of the class's method listing; a method is one row here plus its body.
PyMethodDef kMethods[] = {
    Method<"to_shannons(veln)", "Convert VELN to shannons (the smallest on-chain unit).",
           &ToShannons>(),
    Method<"to_veln(shannons)", "Convert shannons to VELN.", &ToVeln>(),
    kEndOfMethods,
};

constexpr const char* kDoc =
    kDocstring<"VelnClient(rpc_url=None, *, chain=None, scoring_url=None, admin_url=None, "
               "faucet_url=None)",
               "A client for interacting with the VELN network via gRPC.">.chars;

}  // namespace

Result<PyObject*, PyError> VelnClientClass() {
  // The function-local static is constructed on the first call only; later calls ask the same
  // object for the class.
  static StaticClass cls({.name = "VelnClient", .doc = kDoc, .methods = kMethods});
  return cls.Get();
}

}  // namespace veln::py
