/*
 * Turns a node's target message into the record for Python, moving texts and vectors out of the
 * message, which is taken by value. Identifiers pass through WithHexPrefix on the way, directly
 * or, for the optional ones, through OptionalId.
 */
#include "python/records/target_record.h"

#include <optional>
#include <utility>

namespace veln::py {
namespace {

// Absence is kept apart from an empty text, which would come out as "0x".
std::optional<std::string> OptionalId(std::optional<std::string> text) {
  if (!text) return std::nullopt;
  return WithHexPrefix(std::move(*text));
}

}  // namespace

std::string WithHexPrefix(std::string text) {
  if (text.starts_with("0x")) return text;
  return "0x" + text;
}

TargetObj proto_target_to_obj(rpc::proto::veln::Target target) {
  TargetObj obj;
  // An absent id becomes "" without a prefix, whereas a present but empty one becomes "0x".
  obj.id = target.id ? WithHexPrefix(std::move(*target.id)) : std::string();
  obj.status = std::move(target.status).value_or(std::string());
  obj.embedding = std::move(target.embedding);
  obj.model_ids = std::move(target.model_ids);
  for (std::string& id : obj.model_ids) id = WithHexPrefix(std::move(id));
  obj.distance_threshold = target.distance_threshold.value_or(0.0F);
  obj.reward_pool = target.reward_pool.value_or(0);
  obj.generation_epoch = target.generation_epoch.value_or(0);
  obj.bond_amount = target.bond_amount.value_or(0);
  obj.submitter = OptionalId(std::move(target.submitter));
  obj.winning_model_id = OptionalId(std::move(target.winning_model_id));
  return obj;
}

}  // namespace veln::py
