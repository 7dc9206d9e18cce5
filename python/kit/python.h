// The one include of the CPython headers. Every file of the module includes this instead of
// <Python.h>, so that sizes are always Py_ssize_t and the headers come first in one place.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>
