// The argument of get_model_manifests: a list of model-ID texts, or anything that has them under
// `model_ids` (a target namespace from get_targets, a dict with that key). The texts are parsed
// later, by the operation.
#pragma once

#include <string>
#include <vector>

#include "common/result.h"
#include "python/kit/arguments.h"
#include "python/kit/py_error.h"
#include "python/kit/ref.h"

namespace veln::py {

// The attribute `name` of `object` when reading it succeeds, else its item `name`, else
// ValueError "missing '{name}'"; the errors of both attempts are discarded (lock held).
Result<Ref, PyError> get_field(PyObject* object, const char* name);

// In order: the argument itself when it is a sequence (not a str) of str only; else its
// `model_ids` (ValueError "Expected a list of model ID strings or an object with .model_ids"
// when it has none), which must be a sequence of str (TypeError naming the argument otherwise).
Result<std::vector<std::string>, PyError> ModelIdsArgument(const Argument& argument);

}  // namespace veln::py
