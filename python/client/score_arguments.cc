/*
 * Builds a scoring request from Python arguments, copying what it keeps so that the request refers
 * to no Python object. Plain arguments are converted first, then the data's checksum and size are
 * settled, and only then is each model object read field by field into a manifest. For data and
 * weights alike, a checksum and size can be computed from bytes in hand or taken as stated. The
 * first failure ends the whole conversion.
 */
#include "python/client/score_arguments.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "python/client/model_ids_argument.h"
#include "python/converters/byte_sequence.h"
#include "python/converters/sequence.h"
#include "python/kit/extract.h"
#include "python/kit/ref.h"
#include "sdk/crypto_utils/commitment.h"

namespace veln::py {
namespace {

using sdk::scoring::ManifestInput;
using sdk::scoring::ScoreRequest;

// The field `name` by get_field, or absent when the object has it neither as attribute nor as item.
Result<std::optional<Ref>, PyError> OptionalField(PyObject* object, const char* name) {
  // Only an exact ValueError counts as absence. A subclass of it, or any other exception raised
  // while the field is looked up, is passed on, so a failing property is not mistaken for a
  // missing one.
  auto field = get_field(object, name);
  if (field.ok()) return std::optional<Ref>(std::move(field).value());
  if (field.error().IsExactly(PyExc_ValueError)) return std::optional<Ref>();
  return Err(std::move(field).error());
}

// The items of a sequence that is not a str, in order, without converting them.
Result<std::vector<Ref>, PyError> Items(const Argument& argument) {
  auto size = internal::SequenceLength(argument.value);
  if (!size.ok()) return Err(internal::NameArgument(argument.name, std::move(size).error()));
  std::vector<Ref> items;
  // The reservation is capped because the length is whatever the object reports; a huge claim must
  // not allocate up front. A longer sequence still works, as push_back grows the vector.
  items.reserve(static_cast<std::size_t>(std::min(size.value(), internal::kMaxReservedItems)));
  for (Py_ssize_t i = 0; i < size.value(); ++i) {
    // The item is a new reference owned by the Ref. If the sequence turns out shorter than its
    // stated length, the lookup error ends the loop and the items gathered so far are released.
    VELN_TRY(Ref item, Checked(PySequence_GetItem(argument.value, i)));
    items.push_back(std::move(item));
  }
  return items;
}

// The checksum and size a manifest states when it carries no weights.
Status<PyError> StatedChecksumAndSize(PyObject* object, ManifestInput& manifest) {
  // The checksum is read first, so an object with neither field is reported as missing the
  // checksum. Its Ref must outlive checksum_text, which borrows from it until the copy below.
  VELN_TRY(const Ref checksum, get_field(object, "checksum"));
  VELN_TRY(const std::string_view checksum_text,
           Extractor<std::string_view>::Convert(checksum.get()));
  VELN_TRY(const Ref size, get_field(object, "size"));
  VELN_TRY(manifest.size, Extractor<std::uint64_t>::Convert(size.get()));
  manifest.checksum = std::string(checksum_text);
  return {};
}

}  // namespace

Result<ManifestInput, PyError> extract_manifest(PyObject* object) {
  ManifestInput manifest;
  VELN_TRY(const Ref url, get_field(object, "url"));
  VELN_TRY(const std::string_view url_text, Extractor<std::string_view>::Convert(url.get()));
  manifest.url = std::string(url_text);

  // The key never fails the manifest: anything but a text with a UTF-8 form is no key.
  VELN_TRY(const std::optional<Ref> key, OptionalField(object, "decryption_key"));
  if (key && PyUnicode_Check(key->get())) {
    auto key_text = Extractor<std::string_view>::Convert(key->get());
    if (key_text.ok()) manifest.decryption_key = std::string(key_text.value());
  }

  VELN_TRY(const std::optional<Ref> weights, OptionalField(object, "encrypted_weights"));
  // The weights are read with the secret reader only for its rule of what converts to bytes.
  std::optional<SecureBytes> weight_bytes;
  // An absent field leaves weight_bytes empty, and the stated checksum and size then become
  // required.
  if (weights) {
    VELN_TRY(weight_bytes, SecretByteSequence(weights->get()));
  }
  if (weight_bytes) {
    // Bytes take precedence: a checksum or size the object also carries is not even looked up.
    manifest.checksum = sdk::crypto_utils::CommitmentBase58(*weight_bytes);
    manifest.size = weight_bytes->size();
    return manifest;
  }
  VELN_CHECK(StatedChecksumAndSize(object, manifest));
  return manifest;
}

Result<ScoreRequest, PyError> ScoreArguments(const Arguments& args) {
  ScoreRequest request;
  VELN_TRY(const std::string_view data_url, Extract<std::string_view>(args[0]));
  // The Refs keep the models alive while the later arguments are converted; their fields are not
  // read until the end.
  VELN_TRY(const std::vector<Ref> models, Items(args[1]));
  VELN_TRY(request.target_embedding, Extract<std::vector<float>>(args[2]));
  VELN_TRY(const std::optional<BytesView> data, Extract<std::optional<BytesView>>(args[3]));
  VELN_TRY(const std::optional<std::string_view> checksum,
           Extract<std::optional<std::string_view>>(args[4]));
  VELN_TRY(const std::optional<std::uint64_t> size, Extract<std::optional<std::uint64_t>>(args[5]));
  VELN_TRY(request.seed, ExtractOr(args[6], std::uint64_t{0}));
  request.data_url = std::string(data_url);

  // With data present, each stated value replaces its computed one separately: 10 bytes with
  // data_size=99 and no checksum give the computed checksum and size 99. The tests ask whether a
  // value was given, not whether it is nonzero, so data_size=0 counts as given.
  if (data) {
    request.data_checksum =
        checksum ? std::string(*checksum) : sdk::crypto_utils::CommitmentBase58(*data);
    request.data_size = size ? *size : data->size();
  } else if (checksum && size) {
    request.data_checksum = std::string(*checksum);
    request.data_size = *size;
  } else {
    return Err(PyError::ValueError("Either data or both data_checksum and data_size are required"));
  }

  request.model_manifests.reserve(models.size());
  for (const Ref& model : models) {
    VELN_TRY(ManifestInput manifest, extract_manifest(model.get()));
    request.model_manifests.push_back(std::move(manifest));
  }
  return request;
}

}  // namespace veln::py
