// The bodies of fetch_model and fetch_submission_data: a blob fetched by object ID from the
// validator proxies of a proxy client (a VelnClient's holds the one node URL). The ID text is
// parsed by the operation (ValueError at the await, nothing fetched) and requested in its full
// lower-case form; the fetch runs on the runtime's blocking pool and takes no lock of the client,
// so fetches run side by side with each other and with node calls. The result is a new bytes
// object; when every validator failed, RuntimeError "All {n} validators failed, last error: {}".
// Cancelling the awaitable stops the fetch on its pool thread: the request in flight is aborted
// (its connection closed within about a second), no further validator is tried, no failure is
// logged for it and no result is delivered.
#pragma once

#include <string>

#include "python/client/awaitable.h"
#include "sdk/proxy_client/proxy_client.h"

namespace veln::py {

// "/model/{id}": a model's encrypted weights.
Awaited<WorkerRef> FetchModel(sdk::proxy_client::ProxyClient proxy, std::string model_id);
// "/data/{id}": the data submitted for a target.
Awaited<WorkerRef> FetchSubmissionData(sdk::proxy_client::ProxyClient proxy, std::string target_id);

}  // namespace veln::py
