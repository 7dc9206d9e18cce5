// The converted arguments of the coin, object and stake methods: the texts parsed in parameter
// order (list items in list order) and the amounts in VELN turned into shannons by the amount rule
// (python/amount.h), which never fails. The first text that does not parse is the error.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "python/converters/argument_error.h"
#include "types/base/address.h"
#include "types/object/object_id.h"

namespace veln::py {

// transfer_coin(signer, recipient, amount)
struct CoinTransfer {
  types::VelnAddress recipient;
  std::uint64_t amount = 0;  // shannons
};
Result<CoinTransfer, ArgumentError> convert_transfer_coin(std::string_view recipient,
                                                          double amount);

// pay_coins(signer, recipients, amounts): the two lists keep their own lengths, which are not
// compared, and may be empty.
struct CoinPayments {
  std::vector<types::VelnAddress> recipients;
  std::vector<std::uint64_t> amounts;  // shannons
};
Result<CoinPayments, ArgumentError> convert_pay_coins(std::span<const std::string> recipients,
                                                      std::span<const double> amounts);

// transfer_objects(signer, recipient, object_ids): the recipient first, then each ID; repeated and
// empty lists are kept as given.
struct ObjectTransfer {
  types::VelnAddress recipient;
  std::vector<types::ObjectID> object_ids;
};
Result<ObjectTransfer, ArgumentError> convert_transfer_objects(
    std::string_view recipient, std::span<const std::string> object_ids);

// add_stake(signer, validator, amount=None): an absent amount stays absent (the whole coin).
struct ValidatorStake {
  types::VelnAddress validator;
  std::optional<std::uint64_t> amount;  // shannons
};
Result<ValidatorStake, ArgumentError> convert_add_stake(std::string_view validator,
                                                        std::optional<double> amount);

// add_stake_to_model(signer, model_id, amount=None)
struct ModelStake {
  types::ObjectID model_id;
  std::optional<std::uint64_t> amount;  // shannons
};
Result<ModelStake, ArgumentError> convert_add_stake_to_model(std::string_view model_id,
                                                             std::optional<double> amount);

// The amount rule over an optional amount and over a list of amounts.
std::optional<std::uint64_t> OptionalShannons(std::optional<double> veln);
std::vector<std::uint64_t> ShannonsOf(std::span<const double> veln);

}  // namespace veln::py
