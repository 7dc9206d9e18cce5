// The model manifest handed to Python by VelnClient.model_manifest: a types.SimpleNamespace that
// describes weights for scoring. It carries what the caller gave and nothing more: no field is
// parsed, decoded or computed here, and an absent field is an absent attribute (never None).
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "python/converters/byte_sequence.h"
#include "python/kit/py_error.h"

namespace veln::py {

struct ModelManifestFields {
  std::string_view url;
  std::optional<ByteVector> encrypted_weights;
  std::optional<std::string_view> checksum;
  std::optional<std::size_t> size;
  std::optional<std::string_view> decryption_key;
};

// A new namespace with the attributes url, encrypted_weights (bytes), checksum, size (int) and
// decryption_key, in that order, each optional one only when present (lock held).
PyResult ModelManifestNamespace(const ModelManifestFields& fields);

}  // namespace veln::py
