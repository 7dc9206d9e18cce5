// The arguments of each transaction method read in the methods' fixed order: the signer first
// (converters/signer.h), then every other argument by its kind in parameter order (a TypeError or
// OverflowError names the first that fails), and only then the texts are parsed and the values
// computed (a ValueError with the converter's text). The caller binds the arguments with the
// method's text signature, whose parameter order these readers follow, and copies the signer's key
// once a reader has succeeded. Lock held.
#pragma once

#include <cstdint>

#include "common/result.h"
#include "python/converters/model_submission.h"
#include "python/converters/signer.h"
#include "python/converters/transfer_arguments.h"
#include "python/kit/arguments.h"
#include "python/kit/py_error.h"
#include "types/base/address.h"
#include "types/object/object_id.h"
#include "types/transaction/payloads.h"

namespace veln::py {

template <class T>
struct SignedArguments {
  Signer signer;
  T arguments;
};

struct ModelRate {
  types::ObjectID model_id;
  std::uint64_t new_rate = 0;
};

// add_validator(signer, pubkey_bytes, network_pubkey_bytes, worker_pubkey_bytes,
// proof_of_possession, net_address, p2p_address, primary_address, proxy_address)
Result<SignedArguments<types::AddValidatorArgs>, PyError> ReadAddValidator(const Arguments& args);
// remove_validator(signer, pubkey_bytes)
Result<SignedArguments<types::RemoveValidatorArgs>, PyError> ReadRemoveValidator(
    const Arguments& args);
// update_validator_metadata(signer, next_epoch_network_address=None, ... eight in all)
Result<SignedArguments<types::UpdateValidatorMetadataArgs>, PyError> ReadUpdateValidatorMetadata(
    const Arguments& args);
// (signer, text): report_validator and undo_report_validator (reportee)
Result<SignedArguments<types::VelnAddress>, PyError> ReadAddress(const Arguments& args);
// (signer, text): withdraw_stake, deactivate_model, report_model, undo_report_model,
// claim_rewards, report_submission, undo_report_submission
Result<SignedArguments<types::ObjectID>, PyError> ReadObjectId(const Arguments& args);
// set_validator_commission_rate(signer, new_rate)
Result<SignedArguments<std::uint64_t>, PyError> ReadRate(const Arguments& args);
// set_model_commission_rate(signer, model_id, new_rate)
Result<SignedArguments<ModelRate>, PyError> ReadModelRate(const Arguments& args);
// transfer_coin(signer, recipient, amount)
Result<SignedArguments<CoinTransfer>, PyError> ReadTransferCoin(const Arguments& args);
// pay_coins(signer, recipients, amounts)
Result<SignedArguments<CoinPayments>, PyError> ReadPayCoins(const Arguments& args);
// transfer_objects(signer, recipient, object_ids)
Result<SignedArguments<ObjectTransfer>, PyError> ReadTransferObjects(const Arguments& args);
// add_stake(signer, validator, amount=None)
Result<SignedArguments<ValidatorStake>, PyError> ReadAddStake(const Arguments& args);
// add_stake_to_model(signer, model_id, amount=None)
Result<SignedArguments<ModelStake>, PyError> ReadAddStakeToModel(const Arguments& args);
// commit_model(signer, weights_url, encrypted_weights, decryption_key, embedding,
// commission_rate, stake_amount=None)
Result<SignedArguments<CommitModelPayload>, PyError> ReadCommitModel(const Arguments& args);
// commit_model_update(signer, model_id, weights_url, encrypted_weights, decryption_key, embedding)
Result<SignedArguments<CommitModelUpdatePayload>, PyError> ReadCommitModelUpdate(
    const Arguments& args);
// reveal_model and reveal_model_update(signer, model_id, decryption_key, embedding)
Result<SignedArguments<RevealPayload>, PyError> ReadReveal(const Arguments& args);
// submit_data(signer, target_id, data, data_url, model_id, embedding, distance_score, loss_score)
Result<SignedArguments<SubmitDataPayload>, PyError> ReadSubmitData(const Arguments& args);

}  // namespace veln::py
