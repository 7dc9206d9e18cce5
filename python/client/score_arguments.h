// The arguments of VelnClient.score, read into the scoring service's request on the caller's
// thread (lock held). Every failure raises at the call, before any awaitable exists.
//
// The data is given either as the bytes themselves, which are never sent (their Blake2b-256
// Base58 text is the checksum and their length the size, unless data_checksum or data_size is
// given), or as both data_checksum and data_size. Each model is any object that carries its fields
// as attributes (a namespace from VelnClient.model_manifest, a class instance) or as items (a dict).
#pragma once

#include "common/result.h"
#include "python/kit/arguments.h"
#include "python/kit/py_error.h"
#include "python/kit/python.h"
#include "sdk/side_services/scoring_records.h"

namespace veln::py {

// One model: `url` (str, required); `decryption_key` when it is a str that has a UTF-8 form
// (absent otherwise, never an error); then either `encrypted_weights` that convert to bytes (their
// checksum and length), or `checksum` (str) and `size` (non-negative int). A missing required
// field is ValueError "missing '{name}'"; a field of the wrong type the conversion's error.
Result<sdk::scoring::ManifestInput, PyError> extract_manifest(PyObject* object);

// The arguments bound to "score($self, data_url, models, target_embedding, data=None,
// data_checksum=None, data_size=None, seed=0)": converted in that order, then the data rule
// (ValueError "Either data or both data_checksum and data_size are required"), then the models,
// each in order.
Result<sdk::scoring::ScoreRequest, PyError> ScoreArguments(const Arguments& args);

}  // namespace veln::py
