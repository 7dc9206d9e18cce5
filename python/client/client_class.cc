#include "python/client/client_class.h"

#include <vector>

#include "python/client/method_rows.h"
#include "python/kit/method.h"
#include "python/kit/static_class.h"

namespace veln::py {
namespace {

// The groups' rows in the order of the method listing, with the table's terminator.
PyMethodDef* MethodTable() {
  static std::vector<PyMethodDef> table = [] {
    std::vector<PyMethodDef> rows;
    for (const MethodRows group : {StaticMethodRows()}) rows.insert(rows.end(), group.begin(), group.end());
    rows.push_back(kEndOfMethods);
    return rows;
  }();
  return table.data();
}

constexpr const char* kDoc =
    kDocstring<"VelnClient(rpc_url=None, *, chain=None, scoring_url=None, admin_url=None, "
               "faucet_url=None)",
               "A client for interacting with the VELN network via gRPC.">.chars;

}  // namespace

Result<PyObject*, PyError> VelnClientClass() {
  static StaticClass cls({.name = "VelnClient", .doc = kDoc, .methods = MethodTable()});
  return cls.Get();
}

}  // namespace veln::py
