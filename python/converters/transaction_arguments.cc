/*
 * Turns the bound arguments of a call into typed values paired with the signer. Each reader works
 * by position, with the signer at args[0], so a change to a method's parameter list must be
 * matched here index by index. All extractions come before any conversion, so a wrong type in the
 * last argument is reported ahead of a malformed ID in an earlier one. Readers that need a
 * converter pass its result through Parsed, usually by way of Signed; those that take only bytes
 * or numbers build SignedArguments directly.
 */
#include "python/converters/transaction_arguments.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "python/converters/byte_sequence.h"
#include "python/converters/chain_ids.h"
#include "python/converters/sequence.h"
#include "python/forms/errors.h"
#include "python/kit/extract.h"

namespace veln::py {
namespace {

using Bytes = std::vector<std::uint8_t>;
using OptionalBytes = std::optional<Bytes>;
using Texts = std::vector<std::string>;
using Floats = std::vector<float>;

// The parse or computation step: its ArgumentError is a ValueError.
template <class T>
Result<T, PyError> Parsed(Result<T, ArgumentError> result) {
  if (!result.ok()) return Err(to_py_val_err(result.error()));
  // `result` is a by-value parameter, so its content can be moved out; payloads with tensors are
  // handed on without copying them.
  return std::move(result).value();
}

// The converter call is written as the second argument, so it runs only after the reader's
// extractions have succeeded. Signer is just a pointer, so no key material is copied here.
template <class T>
Result<SignedArguments<T>, PyError> Signed(Signer signer, Result<T, ArgumentError> result) {
  VELN_TRY(T arguments, Parsed(std::move(result)));
  return SignedArguments<T>{signer, std::move(arguments)};
}

}  // namespace

Result<SignedArguments<types::AddValidatorArgs>, PyError> ReadAddValidator(const Arguments& args) {
  VELN_TRY(const Signer signer, Extract<Signer>(args[0]));
  types::AddValidatorArgs values;
  // Destinations in parameter order: fields[0] takes args[1] and fields[7], the proxy address,
  // takes args[8]. The entries share one type, so swapping two would compile and silently store
  // bytes in the wrong field.
  Bytes* fields[] = {&values.pubkey_bytes,        &values.network_pubkey_bytes,
                     &values.worker_pubkey_bytes, &values.proof_of_possession,
                     &values.net_address,         &values.p2p_address,
                     &values.primary_address,     &values.proxy_address};
  for (std::size_t i = 0; i < std::size(fields); ++i) {
    VELN_TRY(*fields[i], Extract<Bytes>(args[i + 1]));
  }
  return SignedArguments<types::AddValidatorArgs>{signer, std::move(values)};
}

Result<SignedArguments<types::RemoveValidatorArgs>, PyError> ReadRemoveValidator(
    const Arguments& args) {
  VELN_TRY(const Signer signer, Extract<Signer>(args[0]));
  VELN_TRY(Bytes pubkey, Extract<Bytes>(args[1]));
  return SignedArguments<types::RemoveValidatorArgs>{signer, {std::move(pubkey)}};
}

Result<SignedArguments<types::UpdateValidatorMetadataArgs>, PyError> ReadUpdateValidatorMetadata(
    const Arguments& args) {
  VELN_TRY(const Signer signer, Extract<Signer>(args[0]));
  types::UpdateValidatorMetadataArgs values;
  // The order differs from ReadAddValidator: the four addresses come first and the keys after
  // them, so fields[4], the protocol key, takes args[5]. An optional for each field keeps an
  // absent update apart from one with empty bytes.
  OptionalBytes* fields[] = {&values.next_epoch_network_address,
                             &values.next_epoch_p2p_address,
                             &values.next_epoch_primary_address,
                             &values.next_epoch_proxy_address,
                             &values.next_epoch_protocol_pubkey,
                             &values.next_epoch_worker_pubkey,
                             &values.next_epoch_network_pubkey,
                             &values.next_epoch_proof_of_possession};
  for (std::size_t i = 0; i < std::size(fields); ++i) {
    VELN_TRY(*fields[i], Extract<OptionalBytes>(args[i + 1]));
  }
  return SignedArguments<types::UpdateValidatorMetadataArgs>{signer, std::move(values)};
}

Result<SignedArguments<types::VelnAddress>, PyError> ReadAddress(const Arguments& args) {
  VELN_TRY(const Signer signer, Extract<Signer>(args[0]));
  // The view is used up by parse_address before this function returns, so no copy of the text is
  // needed.
  VELN_TRY(const std::string_view text, Extract<std::string_view>(args[1]));
  return Signed(signer, parse_address(text));
}

Result<SignedArguments<types::ObjectID>, PyError> ReadObjectId(const Arguments& args) {
  VELN_TRY(const Signer signer, Extract<Signer>(args[0]));
  VELN_TRY(const std::string_view text, Extract<std::string_view>(args[1]));
  return Signed(signer, parse_object_id(text));
}

Result<SignedArguments<std::uint64_t>, PyError> ReadRate(const Arguments& args) {
  VELN_TRY(const Signer signer, Extract<Signer>(args[0]));
  // No range narrower than that of a 64-bit unsigned integer is applied to the rate at this stage.
  VELN_TRY(const std::uint64_t rate, Extract<std::uint64_t>(args[1]));
  return SignedArguments<std::uint64_t>{signer, rate};
}

Result<SignedArguments<ModelRate>, PyError> ReadModelRate(const Arguments& args) {
  VELN_TRY(const Signer signer, Extract<Signer>(args[0]));
  VELN_TRY(const std::string_view model_id, Extract<std::string_view>(args[1]));
  VELN_TRY(const std::uint64_t rate, Extract<std::uint64_t>(args[2]));
  // Parsed is called directly because the ID still has to be joined with the rate. Doing it after
  // both extractions means that a rate of the wrong type is reported even when the ID is malformed
  // as well.
  VELN_TRY(const types::ObjectID id, Parsed(parse_object_id(model_id)));
  return SignedArguments<ModelRate>{signer, {id, rate}};
}

Result<SignedArguments<CoinTransfer>, PyError> ReadTransferCoin(const Arguments& args) {
  VELN_TRY(const Signer signer, Extract<Signer>(args[0]));
  VELN_TRY(const std::string_view recipient, Extract<std::string_view>(args[1]));
  VELN_TRY(const double amount, Extract<double>(args[2]));
  return Signed(signer, convert_transfer_coin(recipient, amount));
}

Result<SignedArguments<CoinPayments>, PyError> ReadPayCoins(const Arguments& args) {
  VELN_TRY(const Signer signer, Extract<Signer>(args[0]));
  VELN_TRY(const Texts recipients, Extract<Texts>(args[1]));
  // Both lists are extracted to the end before the converter sees either, so an item of the wrong
  // type in `amounts` is reported ahead of a malformed recipient.
  VELN_TRY(const std::vector<double> amounts, Extract<std::vector<double>>(args[2]));
  return Signed(signer, convert_pay_coins(recipients, amounts));
}

Result<SignedArguments<ObjectTransfer>, PyError> ReadTransferObjects(const Arguments& args) {
  VELN_TRY(const Signer signer, Extract<Signer>(args[0]));
  VELN_TRY(const std::string_view recipient, Extract<std::string_view>(args[1]));
  VELN_TRY(const Texts object_ids, Extract<Texts>(args[2]));
  return Signed(signer, convert_transfer_objects(recipient, object_ids));
}

Result<SignedArguments<ValidatorStake>, PyError> ReadAddStake(const Arguments& args) {
  VELN_TRY(const Signer signer, Extract<Signer>(args[0]));
  VELN_TRY(const std::string_view validator, Extract<std::string_view>(args[1]));
  // The optional carries the difference between an omitted amount and 0.0 through to the
  // converter, which alone decides what an omission means.
  VELN_TRY(const std::optional<double> amount, Extract<std::optional<double>>(args[2]));
  return Signed(signer, convert_add_stake(validator, amount));
}

Result<SignedArguments<ModelStake>, PyError> ReadAddStakeToModel(const Arguments& args) {
  VELN_TRY(const Signer signer, Extract<Signer>(args[0]));
  VELN_TRY(const std::string_view model_id, Extract<std::string_view>(args[1]));
  VELN_TRY(const std::optional<double> amount, Extract<std::optional<double>>(args[2]));
  return Signed(signer, convert_add_stake_to_model(model_id, amount));
}

Result<SignedArguments<CommitModelPayload>, PyError> ReadCommitModel(const Arguments& args) {
  VELN_TRY(const Signer signer, Extract<Signer>(args[0]));
  VELN_TRY(const std::string_view weights_url, Extract<std::string_view>(args[1]));
  // The weights are only viewed. convert_commit_model hashes them and takes their size before
  // returning, and the payload keeps the digest and the size but no view, so it does not depend on
  // the caller's buffer.
  VELN_TRY(const BytesView weights, Extract<BytesView>(args[2]));
  VELN_TRY(const std::string_view decryption_key, Extract<std::string_view>(args[3]));
  // Left non-const on purpose of the move below: std::move on a const vector would quietly copy
  // the whole embedding.
  VELN_TRY(Floats embedding, Extract<Floats>(args[4]));
  VELN_TRY(const std::uint64_t commission_rate, Extract<std::uint64_t>(args[5]));
  VELN_TRY(const std::optional<double> stake, Extract<std::optional<double>>(args[6]));
  return Signed(signer, convert_commit_model(weights_url, weights, decryption_key,
                                             std::move(embedding), commission_rate, stake));
}

Result<SignedArguments<CommitModelUpdatePayload>, PyError> ReadCommitModelUpdate(
    const Arguments& args) {
  // The model ID comes first in this method, so the shared parameters sit one index higher than in
  // ReadCommitModel: the weights are args[3], not args[2]. There is no commission rate or stake to
  // read.
  VELN_TRY(const Signer signer, Extract<Signer>(args[0]));
  VELN_TRY(const std::string_view model_id, Extract<std::string_view>(args[1]));
  VELN_TRY(const std::string_view weights_url, Extract<std::string_view>(args[2]));
  VELN_TRY(const BytesView weights, Extract<BytesView>(args[3]));
  VELN_TRY(const std::string_view decryption_key, Extract<std::string_view>(args[4]));
  VELN_TRY(Floats embedding, Extract<Floats>(args[5]));
  return Signed(signer, convert_commit_model_update(model_id, weights_url, weights,
                                                    decryption_key, std::move(embedding)));
}

Result<SignedArguments<RevealPayload>, PyError> ReadReveal(const Arguments& args) {
  VELN_TRY(const Signer signer, Extract<Signer>(args[0]));
  VELN_TRY(const std::string_view model_id, Extract<std::string_view>(args[1]));
  VELN_TRY(const std::string_view decryption_key, Extract<std::string_view>(args[2]));
  VELN_TRY(Floats embedding, Extract<Floats>(args[3]));
  // Value errors come in the converter's order: a malformed model ID hides a malformed key, which
  // in turn hides an empty embedding.
  return Signed(signer, convert_reveal(model_id, decryption_key, std::move(embedding)));
}

// Type errors follow the parameter order, but value errors follow convert_submit_data, which
// parses model_id before data_url although it stands after it in the list. With both malformed,
// the caller sees the error of the model ID.
Result<SignedArguments<SubmitDataPayload>, PyError> ReadSubmitData(const Arguments& args) {
  VELN_TRY(const Signer signer, Extract<Signer>(args[0]));
  VELN_TRY(const std::string_view target_id, Extract<std::string_view>(args[1]));
  // As with the model weights, the converter reduces the view to a checksum and a size, and the
  // payload holds no reference to the data.
  VELN_TRY(const BytesView data, Extract<BytesView>(args[2]));
  VELN_TRY(const std::string_view data_url, Extract<std::string_view>(args[3]));
  VELN_TRY(const std::string_view model_id, Extract<std::string_view>(args[4]));
  VELN_TRY(Floats embedding, Extract<Floats>(args[5]));
  // The score is rounded to 32 bits already here, so a Python 0.1 travels on as about
  // 0.10000000149.
  VELN_TRY(const float distance_score, Extract<float>(args[6]));
  // An empty list is valid here and ends up as a tensor of shape {0}, unlike the embedding, which
  // must have items.
  VELN_TRY(Floats loss_score, Extract<Floats>(args[7]));
  return Signed(signer, convert_submit_data(target_id, data, data_url, model_id,
                                            std::move(embedding), distance_score,
                                            std::move(loss_score)));
}

}  // namespace veln::py
