// Staking on validators and models with the sender's largest coin, and withdrawing a stake by the
// staked object's current reference. An absent amount stays absent in the kind.
#include "python/client/method_rows.h"
#include "python/client/transaction_frame.h"
#include "python/converters/transaction_arguments.h"
#include "python/kit/method.h"

namespace veln::py {
namespace {

namespace kind = types::kind;
using types::TransactionKind;

// Not itself a coroutine: it returns the one made by AroundLargestCoin, which calls the lambda
// once it has a coin. The lambda may therefore run after this function has returned, so it
// captures stake by value; a reference would point to a dead parameter.
Awaited<TransactionKind> AddStakeKind(const sdk::VelnClient& client, types::VelnAddress sender,
                                      ValidatorStake stake) {
  return AroundLargestCoin(client, sender, [stake](const types::ObjectRef& coin) {
    return kind::AddStake{stake.validator, coin, stake.amount};
  });
}

// Works like AddStakeKind, with the model's ID in place of the validator, and needs the same
// capture by value.
Awaited<TransactionKind> AddStakeToModelKind(const sdk::VelnClient& client,
                                             types::VelnAddress sender, ModelStake stake) {
  return AroundLargestCoin(client, sender, [stake](const types::ObjectRef& coin) {
    return kind::AddStakeToModel{stake.model_id, coin, stake.amount};
  });
}

// The staked object's type and owner are the node's to check.
Awaited<TransactionKind> WithdrawStakeKind(const sdk::VelnClient& client,
                                           types::VelnAddress /*sender*/,
                                           types::ObjectID staked_veln_id) {
  // The sender goes unused, but the parameter stays because TransactionMethod is given builders of
  // one shape: client, sender, then the converted arguments. A failed lookup ends the operation
  // here, before any kind exists.
  auto staked = co_await auto_fetch_object_ref(client, staked_veln_id);
  if (!staked.ok()) co_return Err(OperationFailure(staked.error()));
  co_return TransactionKind(kind::WithdrawStake{staked.value()});
}

// Each row pairs a reader of the Python arguments with a kind builder, and what the reader yields
// must fit the builder's last parameter. A new staking method needs both halves.
const MethodRow kRows[] = {
    {44, Method<"add_stake($self, signer, validator, amount=None)",
                "Add stake to a validator. `amount` is in VELN (e.g. `1.0`).\n"
                "If omitted, stakes the entire coin. Auto-fetches a coin, signs, and executes.",
                &TransactionMethod<&ReadAddStake, &AddStakeKind>>()},
    {45, Method<"withdraw_stake($self, signer, staked_veln_id)",
                "Withdraw stake. Accepts a staked object ID string, auto-fetches the ref, signs, "
                "and executes.",
                &TransactionMethod<&ReadObjectId, &WithdrawStakeKind>>()},
    {46, Method<"add_stake_to_model($self, signer, model_id, amount=None)",
                "Add stake to a model. `amount` is in VELN (e.g. `5.0`).\n"
                "If omitted, stakes the entire coin. Auto-fetches a coin, signs, and executes.",
                &TransactionMethod<&ReadAddStakeToModel, &AddStakeToModelKind>>()},
};

}  // namespace

MethodRows StakingRows() { return kRows; }

}  // namespace veln::py
