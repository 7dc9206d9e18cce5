// The key argument of weight encryption and decryption, read in this order: 32 bytes from a byte
// sequence (converters/byte_sequence.h), or the Base58 text of 32 bytes in a str. Every copy of
// the key made here wipes itself.
#pragma once

#include "common/result.h"
#include "common/secure_bytes.h"
#include "python/kit/py_error.h"
#include "python/kit/python.h"

namespace veln::py {

// Exactly 32 bytes (lock held). Each failure is a ValueError with the text the caller sees: "key
// must be exactly 32 bytes", "Invalid base58 key: {decoder text}" or "key must be bytes or a
// base58 string".
Result<SecureBytes, PyError> WeightsKeyArgument(PyObject* key);

}  // namespace veln::py
