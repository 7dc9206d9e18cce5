// veln_sdk_txargs_testmod: the argument kinds of the transaction methods (signer, lists, 32-bit
// floats) and one method's order of checks, exposed to pytest. Built with the tests, never
// installed.
#include <string>
#include <vector>

#include "python/converters/sequence.h"
#include "python/converters/signer.h"
#include "python/converters/transfer_arguments.h"
#include "python/forms/errors.h"
#include "python/keypair_class.h"
#include "python/kit/extract.h"
#include "python/kit/method.h"
#include "python/kit/module_add.h"
#include "python/kit/new_value.h"
#include "python/kit/static_class.h"

namespace veln::py {
namespace {

PyResult NewList(const std::vector<std::string>& texts) {
  VELN_TRY(Ref list, Checked(PyList_New(0)));
  for (const std::string& text : texts) {
    VELN_TRY(const Ref item, NewStr(text));
    if (PyList_Append(list.get(), item.get()) < 0) return Err(PyError::Fetch());
  }
  return list;
}

// Each extension module holds its own Keypair class, so the signers of this module come from here.
PyResult NewKeypair() {
  VELN_TRY(PyObject * cls, KeypairClass());
  return Instance<sdk::keypair::Keypair>::New(cls, sdk::keypair::Keypair::generate());
}

PyResult SignerAddress(const Arguments& args) {
  VELN_TRY(const Signer signer, Extract<Signer>(args[0]));
  return NewStr(signer.key->address().to_hex());
}

PyResult Texts(const Arguments& args) {
  VELN_TRY(const std::vector<std::string> texts, Extract<std::vector<std::string>>(args[0]));
  return NewList(texts);
}

PyResult Scores(const Arguments& args) {
  VELN_TRY(const std::vector<float> scores, Extract<std::vector<float>>(args[0]));
  VELN_TRY(Ref list, Checked(PyList_New(0)));
  for (float score : scores) {
    VELN_TRY(const Ref item, Checked(PyFloat_FromDouble(score)));
    if (PyList_Append(list.get(), item.get()) < 0) return Err(PyError::Fetch());
  }
  return list;
}

// transfer_objects' rules: every type check first, then the texts in parameter order.
PyResult TransferObjects(const Arguments& args) {
  VELN_TRY(const std::string_view recipient, Extract<std::string_view>(args[0]));
  VELN_TRY(const std::vector<std::string> ids, Extract<std::vector<std::string>>(args[1]));
  auto converted = convert_transfer_objects(recipient, ids);
  if (!converted.ok()) return Err(to_py_val_err(converted.error()));
  std::vector<std::string> texts = {converted->recipient.to_hex()};
  for (const types::ObjectID& id : converted->object_ids) texts.push_back(id.to_string());
  return NewList(texts);
}

PyMethodDef kMethods[] = {
    Method<"keypair()", "A new Keypair of this module's Keypair class.", &NewKeypair>(),
    Method<"signer_address(signer)", "The address of the signer's key.", &SignerAddress>(),
    Method<"texts(values)", "A list of str, read as a list argument.", &Texts>(),
    Method<"scores(values)", "A list of floats, each rounded to 32 bits.", &Scores>(),
    Method<"transfer_objects(recipient, object_ids)",
           "[recipient, *object IDs] as transfer_objects converts them.", &TransferObjects>(),
    kEndOfMethods,
};

Result<PyObject*, PyError> TxArgsClass() {
  static StaticClass cls({.name = "TxArgs",
                          .doc = "The argument kinds of the transaction methods.",
                          .methods = kMethods});
  return cls.Get();
}

Status<PyError> AddTxArgs(PyObject* module) {
  VELN_TRY(PyObject * cls, TxArgsClass());
  return AddToModule(module, "TxArgs", cls);
}

int Execute(PyObject* module) {
  Status<PyError> status = AddTxArgs(module);
  if (!status.ok()) {
    std::move(status).error().Raise();
    return -1;
  }
  return 0;
}

PyModuleDef_Slot kSlots[] = {{Py_mod_exec, reinterpret_cast<void*>(&Execute)}, {0, nullptr}};

PyModuleDef kDefinition = {PyModuleDef_HEAD_INIT, "veln_sdk_txargs_testmod", nullptr, 0, nullptr,
                           kSlots, nullptr, nullptr, nullptr};

}  // namespace
}  // namespace veln::py

PyMODINIT_FUNC PyInit_veln_sdk_txargs_testmod() {
  return PyModuleDef_Init(&veln::py::kDefinition);
}
