// The coin and object transfers. The coin methods spend the sender's largest coin, chosen once
// before signing; transfer_objects fetches the current reference of each object, one at a time in
// the order given, and the first that cannot be fetched ends it with nothing sent.
#include <utility>
#include <vector>

#include "python/client/method_rows.h"
#include "python/client/transaction_frame.h"
#include "python/converters/transaction_arguments.h"
#include "python/kit/method.h"

namespace veln::py {
namespace {

namespace kind = types::kind;
using types::TransactionKind;

Awaited<TransactionKind> TransferCoinKind(const sdk::VelnClient& client, types::VelnAddress sender,
                                          CoinTransfer transfer) {
  return AroundLargestCoin(client, sender, [transfer](const types::ObjectRef& coin) {
    return kind::TransferCoin{coin, transfer.amount, transfer.recipient};
  });
}

// Only the one coin pays, whatever the sum of the amounts; the node decides.
Awaited<TransactionKind> PayCoinsKind(const sdk::VelnClient& client, types::VelnAddress sender,
                                      CoinPayments payments) {
  return AroundLargestCoin(client, sender,
                           [payments = std::move(payments)](const types::ObjectRef& coin) mutable {
                             return kind::PayCoins{{coin},
                                                   std::move(payments.amounts),
                                                   std::move(payments.recipients)};
                           });
}

Awaited<TransactionKind> TransferObjectsKind(const sdk::VelnClient& client,
                                             types::VelnAddress /*sender*/,
                                             ObjectTransfer transfer) {
  std::vector<types::ObjectRef> objects;
  objects.reserve(transfer.object_ids.size());
  for (const types::ObjectID& id : transfer.object_ids) {
    auto reference = co_await auto_fetch_object_ref(client, id);
    if (!reference.ok()) co_return Err(OperationFailure(reference.error()));
    objects.push_back(reference.value());
  }
  co_return TransactionKind(kind::TransferObjects{std::move(objects), transfer.recipient});
}

const MethodRow kRows[] = {
    {41, Method<"transfer_coin($self, signer, recipient, amount)",
                "Transfer VELN to a recipient. `amount` is in VELN (e.g. `0.5`).\n"
                "Auto-fetches a coin, signs, and executes.",
                &TransactionMethod<&ReadTransferCoin, &TransferCoinKind>>()},
    {42, Method<"transfer_objects($self, signer, recipient, object_ids)",
                "Transfer objects to a recipient by their IDs. Auto-fetches refs, signs, and "
                "executes.",
                &TransactionMethod<&ReadTransferObjects, &TransferObjectsKind>>()},
    {43, Method<"pay_coins($self, signer, recipients, amounts)",
                "Pay VELN to multiple recipients. `amounts` are in VELN (e.g. `[0.25, 0.25]`).\n"
                "Auto-fetches coins, signs, and executes.",
                &TransactionMethod<&ReadPayCoins, &PayCoinsKind>>()},
};

}  // namespace

MethodRows TransferRows() { return kRows; }

}  // namespace veln::py
