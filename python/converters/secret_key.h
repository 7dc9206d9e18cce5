// The secret-key argument of Keypair.from_secret_key, read in this order: 32 bytes from a bytes
// object, a bytearray or another sequence of integers 0..255 (not a str); a Bech32 "velnprivkey"
// text; a hexadecimal text with an optional "0x". Every copy of the secret made here wipes itself.
#pragma once

#include "common/result.h"
#include "python/kit/py_error.h"
#include "python/kit/python.h"
#include "sdk/keypair/keypair.h"

namespace veln::py {

// The key the argument names (lock held). Each failure is a ValueError with the text the Python
// caller sees.
Result<sdk::keypair::Keypair, PyError> KeypairFromSecretArgument(PyObject* secret);

}  // namespace veln::py
