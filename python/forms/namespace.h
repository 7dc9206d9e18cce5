// The namespace conversion of results: a plain value tree (forms/py_value_sink.h) turned into
// attribute-access objects.
//
// A dict whose keys are all str becomes a types.SimpleNamespace of its converted items (an empty
// dict an empty namespace); a dict with any other key stays a dict, a new one, with its items
// converted; a list becomes a new list of converted elements; anything else, tuples included (and
// the dicts inside them), is returned as it is. The input is never changed. The first error stops
// the conversion and is returned as the interpreter raised it.
#pragma once

#include "python/kit/py_error.h"
#include "python/kit/python.h"

namespace veln::py {

// Lock held.
PyResult dict_to_ns(PyObject* value);

}  // namespace veln::py
