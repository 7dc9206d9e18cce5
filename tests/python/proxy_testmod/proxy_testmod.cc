// veln_sdk_proxy_testmod: the fetch operations of fetch_model and fetch_submission_data over a
// proxy client the test describes (its validators' base URLs, in order, and the per-request
// time-out), so that several validators and a shortened time-out can be tried. Built with the
// tests, never installed.
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "python/bridge/python_log_sink.h"
#include "python/client/error_table.h"
#include "python/client/proxy_fetches.h"
#include "python/converters/sequence.h"
#include "python/kit/extract.h"
#include "python/kit/method.h"
#include "python/kit/static_class.h"
#include "tests/python/test_module.h"
#include "url/url.h"

namespace veln::py {
namespace {

using sdk::proxy_client::ProxyClient;

Result<ProxyClient, PyError> ClientOf(const std::vector<std::string>& urls,
                                      std::uint64_t timeout_ms) {
  std::vector<sdk::proxy_client::ProxyEndpoint> endpoints;
  for (const std::string& text : urls) {
    auto parsed = url::Parse(text);
    if (!parsed.ok()) return Err(PyError::ValueError("not a URL: " + text));
    endpoints.push_back({std::move(parsed).value(), {}});
  }
  sdk::proxy_client::ProxyConfig config;
  config.request_timeout = std::chrono::milliseconds(timeout_ms);
  auto client = ProxyClient::New(std::move(endpoints), config);
  if (!client.ok()) return Err(OperationFailure(client.error()));
  return std::move(client).value();
}

template <auto Operation>
PyResult Fetch(const Arguments& args) {
  VELN_TRY(const std::vector<std::string> urls, Extract<std::vector<std::string>>(args[0]));
  VELN_TRY(const std::string_view id, Extract<std::string_view>(args[1]));
  VELN_TRY(const std::uint64_t timeout_ms, Extract<std::uint64_t>(args[2]));
  VELN_TRY(ProxyClient client, ClientOf(urls, timeout_ms));
  return StartAwaitable(Operation(std::move(client), std::string(id)));
}

PyMethodDef kMethods[] = {
    Method<"fetch_model(urls, model_id, timeout_ms)", "fetch_model's operation.",
           &Fetch<&FetchModel>>(),
    Method<"fetch_submission_data(urls, target_id, timeout_ms)",
           "fetch_submission_data's operation.", &Fetch<&FetchSubmissionData>>(),
    kEndOfMethods,
};

Result<PyObject*, PyError> ProxyFetchesClass() {
  static StaticClass cls({.name = "ProxyFetches",
                          .doc = "The proxy fetch operations over the test's own validators.",
                          .methods = kMethods});
  return cls.Get();
}

// This module holds its own copy of the runtime and its logging facade, which logs to Python as the
// library's does.
Status<PyError> Fill(PyObject* module) {
  InstallPythonLogSink();
  return AddClass(module, "ProxyFetches", ProxyFetchesClass());
}

constexpr char kName[] = "veln_sdk_proxy_testmod";

}  // namespace
}  // namespace veln::py

PyMODINIT_FUNC PyInit_veln_sdk_proxy_testmod() {
  return veln::py::InitTestModule<veln::py::kName, &veln::py::Fill>();
}
