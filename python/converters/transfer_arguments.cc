/*
 * Each converter parses its texts first, and VELN_TRY returns a parser's error at once, so no
 * amount is converted when an address or ID is bad. The two helpers at the top apply
 * VelnToShannons to an optional amount and to a list; the stake converters use the first and the
 * payment converter the second. Inputs are only read through views, and the lists in a result are
 * its own.
 */
#include "python/converters/transfer_arguments.h"

#include <utility>

#include "python/amount.h"
#include "python/converters/chain_ids.h"

namespace veln::py {

std::optional<std::uint64_t> OptionalShannons(std::optional<double> veln) {
  // An omitted amount stays nullopt instead of becoming 0, so a caller can still tell it from an
  // explicit zero.
  if (!veln) return std::nullopt;
  return VelnToShannons(*veln);
}

std::vector<std::uint64_t> ShannonsOf(std::span<const double> veln) {
  std::vector<std::uint64_t> shannons;
  // One output per input, in the same order; an empty span gives an empty vector.
  shannons.reserve(veln.size());
  for (double amount : veln) shannons.push_back(VelnToShannons(amount));
  return shannons;
}

Result<CoinTransfer, ArgumentError> convert_transfer_coin(std::string_view recipient,
                                                          double amount) {
  VELN_TRY(types::VelnAddress address, parse_address(recipient));
  return CoinTransfer{address, VelnToShannons(amount)};
}

Result<CoinPayments, ArgumentError> convert_pay_coins(std::span<const std::string> recipients,
                                                      std::span<const double> amounts) {
  VELN_TRY(std::vector<types::VelnAddress> addresses, parse_addresses(recipients));
  return CoinPayments{std::move(addresses), ShannonsOf(amounts)};
}

Result<ObjectTransfer, ArgumentError> convert_transfer_objects(
    std::string_view recipient, std::span<const std::string> object_ids) {
  VELN_TRY(types::VelnAddress address, parse_address(recipient));
  VELN_TRY(std::vector<types::ObjectID> ids, parse_object_ids(object_ids));
  return ObjectTransfer{address, std::move(ids)};
}

Result<ValidatorStake, ArgumentError> convert_add_stake(std::string_view validator,
                                                        std::optional<double> amount) {
  VELN_TRY(types::VelnAddress address, parse_address(validator));
  return ValidatorStake{address, OptionalShannons(amount)};
}

Result<ModelStake, ArgumentError> convert_add_stake_to_model(std::string_view model_id,
                                                             std::optional<double> amount) {
  VELN_TRY(types::ObjectID id, parse_object_id(model_id));
  return ModelStake{id, OptionalShannons(amount)};
}

}  // namespace veln::py
