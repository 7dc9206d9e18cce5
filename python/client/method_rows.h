// The rows of VelnClient's method table, contributed by one file per method group. Each row
// carries its position in the class's method listing; the class (client/client_class.cc) lays all
// groups' rows out by position, so a group need not be contiguous in the listing.
#pragma once

#include <span>

#include "python/kit/python.h"

namespace veln::py {

struct MethodRow {
  int position;  // 1 for the first method of the listing
  PyMethodDef method;
};

using MethodRows = std::span<const MethodRow>;

// encrypt_weights, decrypt_weights, commitment, to_shannons, to_veln, model_manifest
// (client/static_methods.cc).
MethodRows StaticMethodRows();
// The single reads of the node: chain, versions, balance, objects, epochs, checkpoints,
// transactions, the API version check (client/node_queries.cc).
MethodRows NodeQueryRows();
// The queries answered from the latest system state, and the epoch wait
// (client/system_state_queries.cc).
MethodRows SystemStateQueryRows();
// Owned objects and targets (client/listings.cc).
MethodRows ListingRows();
// Transactions the caller encoded: execution and simulation (client/raw_transactions.cc).
MethodRows RawTransactionRows();
// The faucet, scoring and admin services (client/side_services.cc).
MethodRows SideServiceRows();
// Blobs from the validator proxies (client/proxy_fetches.cc).
MethodRows ProxyFetchRows();

// The transaction methods (client/transaction_frame.h), one group per file: model commits,
// reveals, updates and reports (client/model_operations.cc); data submissions, reward claims and
// submission reports (client/data_submissions.cc); coin and object transfers
// (client/transfers.cc); stakes (client/staking.cc); validators (client/validator_operations.cc).
MethodRows ModelOperationRows();
MethodRows DataSubmissionRows();
MethodRows TransferRows();
MethodRows StakingRows();
MethodRows ValidatorOperationRows();

}  // namespace veln::py
