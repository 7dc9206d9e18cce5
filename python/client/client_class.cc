/*
 * Defines the Python class VelnClient and the asynchronous construction behind it. A call to the
 * class reaches NewSlot, which binds the arguments, chooses the URLs and starts Construct as an
 * awaitable. Construct connects the clients away from the event loop and only at the end wraps
 * them in a Python instance. Argument and URL errors are therefore raised at the call, while
 * connection errors arrive through the future.
 */
#include "python/client/client_class.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "python/client/awaitable.h"
#include "python/client/chain_presets.h"
#include "python/client/client_state.h"
#include "python/client/error_table.h"
#include "python/client/method_rows.h"
#include "python/kit/entry_guard.h"
#include "python/kit/extract.h"
#include "python/kit/method.h"
#include "python/kit/static_class.h"
#include "sdk/client/veln_client_builder.h"

namespace veln::py {
namespace {

// Declared ahead because of a cycle: Construct needs the class, and the class definition names
// NewSlot, which leads back to Construct.
Result<PyObject*, PyError> Class();

// The groups' rows laid out by position, with the table's terminator.
PyMethodDef* MethodTable() {
  // Static because Python keeps pointers into a type's method table instead of copying the
  // entries.
  static std::vector<PyMethodDef> table = [] {
    std::vector<MethodRow> rows;
    for (const MethodRows group :
         {StaticMethodRows(), NodeQueryRows(), SystemStateQueryRows(), ListingRows(),
          ModelOperationRows(), DataSubmissionRows(), TransferRows(), StakingRows(),
          ValidatorOperationRows(), RawTransactionRows(), SideServiceRows(), ProxyFetchRows()}) {
      rows.insert(rows.end(), group.begin(), group.end());
    }
    // Positions interleave the groups: data submission holds 39, 40, 53 and 54, so another group's
    // row at 41 would land between them. The sort is not stable, so equal positions would have no
    // fixed order.
    std::sort(rows.begin(), rows.end(),
              [](const MethodRow& a, const MethodRow& b) { return a.position < b.position; });
    std::vector<PyMethodDef> methods;
    for (const MethodRow& row : rows) methods.push_back(row.method);
    methods.push_back(kEndOfMethods);
    return methods;
  }();
  return table.data();
}

constexpr FixedString kConstructorSignature =
    "VelnClient(rpc_url=None, *, chain=None, scoring_url=None, admin_url=None, faucet_url=None)";

constexpr const char* kDoc =
    kDocstring<kConstructorSignature,
               "A client for interacting with the VELN network via gRPC.">.chars;

// Connects what the URLs name, in order: the node client (lazily), the scoring and admin clients,
// the faucet client, then makes the proxy client from the node URL. The first failure ends it;
// what was made so far is dropped, which closes it.
Awaited<WorkerRef> Construct(ClientUrls urls) {
  // `urls` is taken by value, so the coroutine's frame keeps the strings alive across each
  // suspension below.
  sdk::VelnClientBuilder builder;
  if (urls.scoring_url) builder.scoring_url(*urls.scoring_url);
  if (urls.admin_url) builder.admin_url(*urls.admin_url);
  auto built = co_await builder.build(urls.rpc_url);
  if (!built.ok()) co_return Err(OperationFailure(built.error()));
  // Stays empty when no faucet URL was chosen, which is not an error.
  sdk::side_services::ClientSlot<sdk::faucet::FaucetClient> faucet;
  if (urls.faucet_url) {
    auto connected = co_await sdk::faucet::FaucetClient::connect(*urls.faucet_url);
    if (!connected.ok()) co_return Err(OperationFailure(connected.error()));
    faucet = sdk::side_services::MakeSlot(std::move(connected).value());
  }
  auto proxy = sdk::proxy_client::ProxyClient::from_url(urls.rpc_url);
  if (!proxy.ok()) co_return Err(OperationFailure(proxy.error()));
  ClientState state{std::move(built).value(), std::move(faucet), std::move(proxy).value()};
  // Capturing `state` by reference is sound because BuildOnWorker runs the lambda before it
  // returns. If the interpreter is finalising or Class() fails, `state` is not moved from and is
  // dropped with the coroutine.
  co_return BuildOnWorker([&state]() -> PyResult {
    VELN_TRY(PyObject * cls, Class());
    return PyVelnClient::New(cls, std::move(state));
  });
}

// The constructor: the arguments in parameter order, the preset rules, then the operation.
PyResult NewClient(PyObject* args, PyObject* kwargs) {
  // The indexes into `bound` below follow the parameter order of this signature, so the two must
  // change together.
  static constexpr const Signature& kSignature = kSignatureOf<kConstructorSignature>;
  VELN_TRY(const Arguments bound, BindTupleAndDict(kSignature, args, kwargs));
  ConstructorUrls given;
  VELN_TRY(given.rpc_url, Extract<std::optional<std::string_view>>(bound[0]));
  VELN_TRY(given.chain, Extract<std::optional<std::string_view>>(bound[1]));
  VELN_TRY(given.scoring_url, Extract<std::optional<std::string_view>>(bound[2]));
  VELN_TRY(given.admin_url, Extract<std::optional<std::string_view>>(bound[3]));
  VELN_TRY(given.faucet_url, Extract<std::optional<std::string_view>>(bound[4]));
  // The chosen URLs are owned strings, so the operation can outlive the arguments they came from.
  auto urls = ChooseUrls(given, BuiltInTestnet());
  if (!urls.ok()) return Err(PyError::ValueError(urls.error().message()));
  return StartAwaitable(Construct(std::move(urls).value()));
}

// Calling the class returns a future, not an instance, so Python does not go on to call __init__
// on the result.
PyObject* NewSlot(PyTypeObject* /*cls*/, PyObject* args, PyObject* kwargs) {
  return Guarded([=] { return Deliver(NewClient(args, kwargs)); });
}

Result<PyObject*, PyError> Class() {
  // Initialised on the first call and shared by later ones, so the constructor builds instances of
  // the same class object that VelnClientClass hands out.
  static StaticClass cls({.name = "VelnClient",
                          .doc = kDoc,
                          .methods = MethodTable(),
                          .construct = &NewSlot,
                          .basic_size = PyVelnClient::kBasicSize,
                          .dealloc = &PyVelnClient::Dealloc});
  return cls.Get();
}

}  // namespace

Result<PyObject*, PyError> VelnClientClass() { return Class(); }

}  // namespace veln::py
