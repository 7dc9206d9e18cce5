// The listings: the objects an address owns, page by page without the node lock, and one page of
// targets under it.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/encoding/utf8.h"
#include "python/client/awaitable.h"
#include "python/client/client_state.h"
#include "python/client/error_table.h"
#include "python/client/method_rows.h"
#include "python/forms/object_result.h"
#include "python/forms/result.h"
#include "python/kit/extract.h"
#include "python/kit/method.h"
#include "python/records/query_records.h"
#include "python/records/target_record.h"

namespace veln::py {
namespace {

using rpc::proto::veln::ListOwnedObjectsRequest;
using rpc::proto::veln::ListTargetsRequest;

constexpr std::string_view kDefaultTargetMask =
    "id,status,generation_epoch,reward_pool,embedding,model_ids,distance_threshold,submitter,"
    "winning_model_id,bond_amount";

// The object-type names a listing accepts (already lower-cased) and the type each names.
std::optional<std::string> ObjectTypeNamed(std::string_view lowered) {
  if (lowered == "coin") return "Coin";
  if (lowered == "staked_veln" || lowered == "stakedveln") return "StakedVeln";
  if (lowered == "target") return "Target";
  if (lowered == "system_state" || lowered == "systemstate") return "SystemState";
  return std::nullopt;
}

// The caller's object type: as given (for the error text) and lower-cased by Python's rules.
struct ObjectTypeArgument {
  std::string given;
  std::string lowered;
};

Awaited<WorkerRef> OwnedObjects(sdk::VelnClient client, std::string owner,
                                std::optional<ObjectTypeArgument> type,
                                std::optional<std::uint32_t> limit) {
  ListOwnedObjectsRequest request;
  request.owner = std::move(owner);
  if (type) {
    std::optional<std::string> named = ObjectTypeNamed(type->lowered);
    if (!named) {
      co_return Err(PyError::ValueError(
          "Unknown object type '" + type->given +
          "'. Valid types: coin, staked_veln, target, system_state"));
    }
    request.object_type = std::move(named);
  }
  request.page_size = limit;
  auto list = BuildOnWorker([] { return Checked(PyList_New(0)); });
  if (!list.ok()) co_return Err(std::move(list).error());
  // A limit of 0 asks for nothing: no request at all.
  if (limit == std::uint32_t{0}) co_return std::move(list).value();
  std::unique_ptr<rpc::api::client::OwnedObjects> stream =
      co_await client.list_owned_objects(std::move(request));
  std::size_t collected = 0;
  while (true) {
    std::optional<Result<types::Object, rpc::transport::CallStatus>> item = co_await stream->Next();
    if (!item) break;
    if (!item->ok()) co_return Err(OperationFailure(item->error()));
    auto appended = BuildOnWorker([&]() -> PyResult {
      VELN_TRY(Ref object, obj_to_py_with_ref(item->value()));
      if (PyList_Append(list.value().get(), object.get()) < 0) return Err(PyError::Fetch());
      return Ref::Borrow(Py_None);
    });
    if (!appended.ok()) co_return Err(std::move(appended).error());
    ++collected;
    if (limit && collected >= *limit) break;
  }
  co_return std::move(list).value();
}

// White space as Unicode's White_Space property has it.
bool IsWhiteSpace(char32_t c) {
  return (c >= 0x09 && c <= 0x0d) || c == 0x20 || c == 0x85 || c == 0xa0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200a) || c == 0x2028 || c == 0x2029 || c == 0x202f ||
         c == 0x205f || c == 0x3000;
}

// The code point that starts at text[i] in valid UTF-8, and its length.
std::pair<char32_t, std::size_t> CodePointAt(std::string_view text, std::size_t i) {
  const auto lead = static_cast<unsigned char>(text[i]);
  const std::size_t length = lead < 0x80 ? 1 : lead < 0xe0 ? 2 : lead < 0xf0 ? 3 : 4;
  char32_t c = length == 1 ? lead : lead & (0x7f >> length);
  for (std::size_t k = 1; k < length; ++k) c = c << 6 | (static_cast<unsigned char>(text[i + k]) & 0x3f);
  return {c, length};
}

std::string_view TrimWhiteSpace(std::string_view text) {
  while (!text.empty()) {
    const auto [c, length] = CodePointAt(text, 0);
    if (!IsWhiteSpace(c)) break;
    text.remove_prefix(length);
  }
  while (!text.empty()) {
    std::size_t start = text.size() - 1;
    while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xc0) == 0x80) --start;
    if (!IsWhiteSpace(CodePointAt(text, start).first)) break;
    text.remove_suffix(text.size() - start);
  }
  return text;
}

// The mask's paths: the text split at every ",", each piece trimmed, empty pieces kept.
rpc::proto::FieldMask MaskPaths(std::string_view text) {
  rpc::proto::FieldMask mask;
  while (true) {
    const std::size_t comma = text.find(',');
    mask.paths.emplace_back(TrimWhiteSpace(text.substr(0, comma)));
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  return mask;
}

struct TargetFilter {
  std::optional<std::string> status;
  bool claimable = false;
  std::optional<std::uint64_t> epoch;
  std::optional<std::uint32_t> limit;
};

ListTargetsRequest TargetsRequest(const TargetFilter& filter, std::string_view mask) {
  ListTargetsRequest request;
  request.status = filter.claimable ? std::string("claimable") : filter.status.value_or("open");
  request.epoch = filter.epoch;
  request.page_size = filter.limit;
  request.read_mask = MaskPaths(mask);
  return request;
}

Awaited<rpc::proto::veln::ListTargetsResponse> TargetsPage(const sdk::VelnClient& client,
                                                           ListTargetsRequest request) {
  auto page = co_await client.list_targets(std::move(request));
  if (!page.ok()) co_return Err(OperationFailure(page.error()));
  co_return std::move(page).value();
}

Awaited<WorkerRef> ListTargets(sdk::VelnClient client, TargetFilter filter,
                               std::optional<std::string> mask) {
  auto page = co_await TargetsPage(
      client, TargetsRequest(filter, mask ? std::string_view(*mask) : kDefaultTargetMask));
  if (!page.ok()) co_return Err(std::move(page).error());
  TargetPageObj result;
  for (rpc::proto::veln::Target& target : page.value().targets) {
    result.targets.push_back(proto_target_to_obj(std::move(target)));
  }
  if (const auto& token = page.value().next_page_token) {
    const std::string text(token->begin(), token->end());
    result.next_page_token = IsValidUtf8(text) ? text : std::string();
  }
  co_return BuildOnWorker([&] { return to_py_obj(result); });
}

Awaited<WorkerRef> GetTargets(sdk::VelnClient client, TargetFilter filter) {
  auto page = co_await TargetsPage(client, TargetsRequest(filter, kDefaultTargetMask));
  if (!page.ok()) co_return Err(std::move(page).error());
  co_return BuildOnWorker([&]() -> PyResult {
    VELN_TRY(Ref list, Checked(PyList_New(0)));
    for (rpc::proto::veln::Target& target : page.value().targets) {
      VELN_TRY(Ref entry, to_py_obj(proto_target_to_obj(std::move(target))));
      if (PyList_Append(list.get(), entry.get()) < 0) return Err(PyError::Fetch());
    }
    return list;
  });
}

// ---- Synchronous halves ----------------------------------------------------------------------

const sdk::VelnClient& Sdk(PyObject* self) { return ClientOf(self).sdk; }

// True or False (numpy's booleans included); the default applies only when it is omitted.
Result<bool, PyError> ClaimableArgument(const Argument& argument) {
  PyObject* value = argument.value;
  if (value == nullptr) return false;
  const std::string_view type = Py_TYPE(value)->tp_name;
  if (!PyBool_Check(value) && type != "numpy.bool_" && type != "numpy.bool") {
    return Err(PyError::TypeError("argument '" + std::string(argument.name) +
                                  "': must be bool, not " + std::string(type)));
  }
  const int truth = PyObject_IsTrue(value);
  if (truth < 0) return Err(PyError::Fetch());
  return truth == 1;
}

Result<TargetFilter, PyError> TargetFilterArguments(const Arguments& args) {
  TargetFilter filter;
  VELN_TRY(const std::optional<std::string_view> status,
           Extract<std::optional<std::string_view>>(args[0]));
  if (status) filter.status = std::string(*status);
  VELN_TRY(filter.claimable, ClaimableArgument(args[1]));
  VELN_TRY(filter.epoch, Extract<std::optional<std::uint64_t>>(args[2]));
  VELN_TRY(filter.limit, Extract<std::optional<std::uint32_t>>(args[3]));
  return filter;
}

Result<std::string, PyError> Lowered(PyObject* text) {
  VELN_TRY(const Ref lowered, Checked(PyObject_CallMethod(text, "lower", nullptr)));
  VELN_TRY(const std::string_view lowered_text, Extractor<std::string_view>::Convert(lowered.get()));
  return std::string(lowered_text);
}

PyResult ListOwnedObjectsBody(PyObject* self, const Arguments& args) {
  VELN_TRY(const std::string_view owner, Extract<std::string_view>(args[0]));
  VELN_TRY(const std::optional<std::string_view> type,
           Extract<std::optional<std::string_view>>(args[1]));
  VELN_TRY(const std::optional<std::uint32_t> limit,
           Extract<std::optional<std::uint32_t>>(args[2]));
  std::optional<ObjectTypeArgument> type_argument;
  if (type) {
    // Lower-cased here, by Python's Unicode rules, while the str is at hand.
    VELN_TRY(std::string lowered, Lowered(args[1].value));
    type_argument = ObjectTypeArgument{std::string(*type), std::move(lowered)};
  }
  return StartAwaitable(
      OwnedObjects(Sdk(self), std::string(owner), std::move(type_argument), limit));
}

PyResult ListTargetsBody(PyObject* self, const Arguments& args) {
  VELN_TRY(TargetFilter filter, TargetFilterArguments(args));
  VELN_TRY(const std::optional<std::string_view> mask,
           Extract<std::optional<std::string_view>>(args[4]));
  std::optional<std::string> mask_text;
  if (mask) mask_text = std::string(*mask);
  return StartAwaitable(ListTargets(Sdk(self), std::move(filter), std::move(mask_text)));
}

PyResult GetTargetsBody(PyObject* self, const Arguments& args) {
  VELN_TRY(TargetFilter filter, TargetFilterArguments(args));
  return StartAwaitable(GetTargets(Sdk(self), std::move(filter)));
}

const MethodRow kRows[] = {
    {21, Method<"list_owned_objects($self, owner, object_type=None, limit=None)",
                "List the objects an address owns, optionally of one type and at most `limit`.",
                &ListOwnedObjectsBody>()},
    {22, Method<"list_targets($self, status=None, claimable=False, epoch=None, limit=None, "
                "read_mask=None)",
                "List targets with optional filtering.\n"
                "status= defaults to \"open\"; claimable=True shows claimable targets.",
                &ListTargetsBody>()},
    {27, Method<"get_targets($self, status=None, claimable=False, epoch=None, limit=None)",
                "List targets as typed Target objects.\n"
                "status= defaults to \"open\"; claimable=True shows claimable targets.",
                &GetTargetsBody>()},
};

}  // namespace

MethodRows ListingRows() { return kRows; }

}  // namespace veln::py
