/*
 * Downloads a blob named by an object ID through the validator proxies and returns it to Python as
 * bytes. Each method body runs at the call: it copies the ID text and the proxy client into a
 * coroutine and starts it. Both coroutines go through one template and differ only in the function
 * that turns the parsed ID into a path.
 */
#include "python/client/proxy_fetches.h"

#include <stop_token>
#include <string_view>
#include <utility>

#include "python/client/client_state.h"
#include "python/client/error_table.h"
#include "python/client/method_rows.h"
#include "python/kit/extract.h"
#include "python/kit/method.h"
#include "python/kit/new_value.h"
#include "runtime/blocking.h"
#include "sdk/proxy_client/blob_paths.h"
#include "types/object/object_id.h"

namespace veln::py {
namespace {

using sdk::proxy_client::ProxyClient;

// Both parameters that own data are taken by value: the coroutine goes on after the method call
// has returned, so a reference to the caller's string would dangle.
template <class Path>
Awaited<WorkerRef> FetchBlob(ProxyClient proxy, std::string id_text, Path path_of) {
  auto id = types::ObjectID::from_str(id_text);
  if (!id.ok()) co_return Err(ArgumentFailure(id.error()));
  // A named local lives in the coroutine frame across the suspension, which lets the lambda below
  // capture it by reference.
  const std::string path = path_of(id.value());
  // Cancelling the awaitable aborts the request in flight; the fetch then tries no other validator.
  auto body = co_await runtime::RunBlockingWithStop(
      [&](std::stop_token stop) { return proxy.fetch_with_retry(path, std::move(stop)); });
  if (!body.ok()) co_return Err(OperationFailure(body.error()));
  co_return BuildOnWorker([&] { return NewBytes(body.value()); });
}

// The calls copy the proxy client only: no node client, no lock.
PyResult FetchModelCall(PyObject* self, const Arguments& args) {
  // The view borrows the argument's text and is good only during this call, hence the std::string
  // handed to the operation.
  VELN_TRY(const std::string_view id, Extract<std::string_view>(args[0]));
  return StartAwaitable(FetchModel(ClientOf(self).proxy, std::string(id)));
}

PyResult FetchSubmissionDataCall(PyObject* self, const Arguments& args) {
  VELN_TRY(const std::string_view id, Extract<std::string_view>(args[0]));
  return StartAwaitable(FetchSubmissionData(ClientOf(self).proxy, std::string(id)));
}

const MethodRow kRows[] = {
    {33, Method<"fetch_model($self, model_id)", "Fetch model weights via the fullnode proxy.",
                &FetchModelCall>()},
    {34, Method<"fetch_submission_data($self, target_id)",
                "Fetch submission data via the fullnode proxy.", &FetchSubmissionDataCall>()},
};

}  // namespace

Awaited<WorkerRef> FetchModel(ProxyClient proxy, std::string model_id) {
  return FetchBlob(std::move(proxy), std::move(model_id), &sdk::proxy_client::ModelPath);
}

Awaited<WorkerRef> FetchSubmissionData(ProxyClient proxy, std::string target_id) {
  return FetchBlob(std::move(proxy), std::move(target_id), &sdk::proxy_client::SubmissionDataPath);
}

MethodRows ProxyFetchRows() { return kRows; }

}  // namespace veln::py
