/*
 * Maps each item of the page stream: the end and failed pages pass through, and an object is
 * logged and converted. It keeps no state of its own beyond the pages, so a failed conversion does
 * not stop later reads.
 */
#include "rpc/api/owned_objects.h"

#include <string>
#include <utility>

#include "rpc/api/conversions.h"
#include "rpc/api/error.h"
#include "rpc/proto/debug_text.h"
#include "runtime/log.h"

namespace veln::rpc::api::client {
namespace {

Result<veln::types::Object, CallStatus> LoggedAndConverted(const proto::veln::Object& message) {
  // Logging comes before the conversion, so an object that then fails to convert has already been
  // passed to the log.
  runtime::Log(runtime::Level::kInfo, "rpc::api::client",
               [&] { return "Getting object (gas) : " + proto::DebugText(message); });
  auto object = object_try_from_proto(message);
  // The page stream yields bare objects without their reply's metadata, hence the empty set.
  if (!object.ok()) return Err(status_from_error_with_metadata(object.error().message(), {}));
  return std::move(object).value();
}

}  // namespace

runtime::Task<std::optional<Result<veln::types::Object, CallStatus>>> OwnedObjects::Next() {
  std::optional<Result<proto::veln::Object, CallStatus>> item = co_await pages_.Next();
  if (!item) co_return std::nullopt;
  if (!item->ok()) co_return Result<veln::types::Object, CallStatus>(Err(std::move(*item).error()));
  co_return LoggedAndConverted(item->value());
}

}  // namespace veln::rpc::api::client
