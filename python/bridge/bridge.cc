#include "python/bridge/bridge.h"

#include <mutex>
#include <optional>
#include <vector>

#include "python/bridge/interpreter_guard.h"
#include "python/kit/entry_guard.h"
#include "python/kit/interpreter_lock.h"
#include "python/kit/python.h"
#include "python/kit/ref.h"
#include "runtime/blocking_pool.h"
#include "runtime/runtime.h"
#include "runtime/spawn.h"

namespace veln::py::bridge_detail {
namespace {

// What the operation needs to reach its caller. It may be dropped on any thread: its references
// are released under the interpreter lock, or abandoned when the interpreter is finalising.
struct Handover {
  Ref loop;
  Ref future;
  Ref context;

  Handover(Ref loop, Ref future, Ref context)
      : loop(std::move(loop)), future(std::move(future)), context(std::move(context)) {}
  Handover(const Handover&) = delete;
  Handover& operator=(const Handover&) = delete;
  ~Handover() {
    const InterpreterEntry entry;
    if (!entry.entered()) {
      loop.release();
      future.release();
      context.release();
      return;
    }
    const InterpreterLock lock;
    loop = Ref();
    future = Ref();
    context = Ref();
  }
};

// The interpreter's exception object for an error (lock held).
Ref ExceptionObject(PyError error) {
  std::move(error).Raise();
  PyObject* type = nullptr;
  PyObject* value = nullptr;
  PyObject* traceback = nullptr;
  PyErr_Fetch(&type, &value, &traceback);
  PyErr_NormalizeException(&type, &value, &traceback);
  if (traceback != nullptr) PyException_SetTraceback(value, traceback);
  Py_XDECREF(type);
  Py_XDECREF(traceback);
  return Ref::Steal(value);
}

// Whether the future was cancelled; null with the error set when asking failed.
Ref Cancelled(PyObject* future) {
  return Ref::Steal(PyObject_CallMethod(future, "cancelled", nullptr));
}

// The completion step on the loop: self is (future, payload, failed).
PyObject* CompleteStep(PyObject* self) {
  PyObject* future = PyTuple_GET_ITEM(self, 0);
  PyObject* payload = PyTuple_GET_ITEM(self, 1);
  const bool failed = PyTuple_GET_ITEM(self, 2) == Py_True;
  const Ref cancelled = Cancelled(future);
  if (!cancelled) return nullptr;
  if (cancelled.get() == Py_True) Py_RETURN_NONE;
  return PyObject_CallMethod(future, failed ? "set_exception" : "set_result", "O", payload);
}

PyObject* Complete(PyObject* self, PyObject* /*unused*/) {
  return Guarded([self] { return CompleteStep(self); });
}

PyMethodDef kComplete = {"_veln_sdk_complete", &Complete, METH_NOARGS, nullptr};

// The handle of the started operation, held by the future's done-callback.
struct CancelSlot {
  std::optional<runtime::CancelHandle> handle;
};

constexpr const char* kSlotName = "veln_sdk.cancel_slot";

void FreeSlot(PyObject* capsule) {
  delete static_cast<CancelSlot*>(PyCapsule_GetPointer(capsule, kSlotName));
}

// The future's done-callback: self is the capsule of the CancelSlot.
PyObject* CancelIfCancelled(PyObject* self, PyObject* future) {
  const Ref cancelled = Cancelled(future);
  if (!cancelled) return nullptr;
  if (cancelled.get() == Py_True) {
    auto* slot = static_cast<CancelSlot*>(PyCapsule_GetPointer(self, kSlotName));
    if (slot != nullptr && slot->handle) slot->handle->Cancel();
  }
  Py_RETURN_NONE;
}

PyObject* OnDone(PyObject* self, PyObject* future) {
  return Guarded([=] { return CancelIfCancelled(self, future); });
}

PyMethodDef kOnDone = {"_veln_sdk_cancel_on_done", &OnDone, METH_O, nullptr};

// Schedules the completion step (lock held). Errors are reported, never raised: nobody is there
// to catch them.
void HandOver(const Handover& to, PyResult result) {
  const bool failed = !result.ok();
  Ref payload = failed ? ExceptionObject(std::move(result).error()) : std::move(result).value();
  if (!payload) return PyErr_WriteUnraisable(to.future.get());
  const Ref state =
      Ref::Steal(PyTuple_Pack(3, to.future.get(), payload.get(), failed ? Py_True : Py_False));
  if (!state) return PyErr_WriteUnraisable(to.future.get());
  const Ref step = Ref::Steal(PyCFunction_New(&kComplete, state.get()));
  if (!step) return PyErr_WriteUnraisable(to.future.get());
  const Ref schedule = Ref::Steal(PyObject_GetAttrString(to.loop.get(), "call_soon_threadsafe"));
  const Ref args = Ref::Steal(PyTuple_Pack(1, step.get()));
  const Ref kwargs = Ref::Steal(Py_BuildValue("{sO}", "context", to.context.get()));
  if (!schedule || !args || !kwargs) return PyErr_WriteUnraisable(to.future.get());
  const Ref handle = Ref::Steal(PyObject_Call(schedule.get(), args.get(), kwargs.get()));
  // A closed loop refuses with RuntimeError: the result has nowhere to go.
  if (!handle) PyErr_WriteUnraisable(to.future.get());
}

// On a blocking-pool thread: converts and hands over, unless the future was cancelled.
void Deliver(const Handover& to, const Outcome& outcome) {
  const InterpreterEntry entry;
  if (!entry.entered()) return;
  const InterpreterLock lock;
  // Made in any case: a result that holds Python objects releases them here, under the lock.
  PyResult result = outcome();
  const Ref cancelled = Cancelled(to.future.get());
  if (!cancelled) return PyErr_WriteUnraisable(to.future.get());
  if (cancelled.get() == Py_True) return;
  HandOver(to, std::move(result));
}

struct Delivery {
  Outcome outcome;
  std::unique_ptr<Handover> to;
};

// Results on their way to their loops. One blocking-pool job at a time delivers all that are
// waiting, under one acquisition of the interpreter lock: a burst of completions then takes one
// thread, not one each (all but one of them waiting for the lock), and the lock once, not once
// each.
class Deliveries {
 public:
  void Add(Delivery delivery) {
    std::unique_lock lock(mutex_);
    waiting_.push_back(std::move(delivery));
    if (draining_) return;
    draining_ = true;
    lock.unlock();
    runtime::Runtime::Get().blocking_pool().Submit(runtime::BlockingJob([this] { Drain(); }));
  }

 private:
  void Drain() {
    while (true) {
      std::vector<Delivery> batch;
      {
        const std::lock_guard lock(mutex_);
        if (waiting_.empty()) {
          draining_ = false;
          return;
        }
        batch.swap(waiting_);
      }
      DeliverAll(std::move(batch));
    }
  }

  static void DeliverAll(std::vector<Delivery> batch) {
    const InterpreterEntry entry;
    if (!entry.entered()) return;  // each delivery drops what it holds without Python
    const InterpreterLock lock;
    for (const Delivery& delivery : batch) Deliver(*delivery.to, delivery.outcome);
    batch.clear();  // their references released while the lock is held
  }

  std::mutex mutex_;
  std::vector<Delivery> waiting_;
  bool draining_ = false;
};

Deliveries& PendingDeliveries() {
  static auto* const deliveries = new Deliveries;  // never destroyed, like the runtime
  return *deliveries;
}

runtime::Task<void> Run(runtime::Task<Outcome> operation, std::unique_ptr<Handover> to) {
  Outcome outcome = co_await std::move(operation);
  PendingDeliveries().Add(Delivery{std::move(outcome), std::move(to)});
}

}  // namespace

PyResult StartOutcome(runtime::Task<Outcome> operation) {
  VELN_TRY(Ref asyncio, Checked(PyImport_ImportModule("asyncio")));
  VELN_TRY(Ref loop, Checked(PyObject_CallMethod(asyncio.get(), "get_running_loop", nullptr)));
  VELN_TRY(Ref context, Checked(PyContext_CopyCurrent()));
  VELN_TRY(Ref future, Checked(PyObject_CallMethod(loop.get(), "create_future", nullptr)));
  auto* slot = new CancelSlot;
  Ref capsule = Ref::Steal(PyCapsule_New(slot, kSlotName, &FreeSlot));
  if (!capsule) {
    delete slot;
    return Err(PyError::Fetch());
  }
  VELN_TRY(Ref on_done, Checked(PyCFunction_New(&kOnDone, capsule.get())));
  VELN_TRY(Ref added,
           Checked(PyObject_CallMethod(future.get(), "add_done_callback", "O", on_done.get())));
  if (!InterpreterGuard::Arm()) return Err(PyError::Fetch());
  auto to = std::make_unique<Handover>(std::move(loop), Ref::Borrow(future.get()),
                                       std::move(context));
  slot->handle = runtime::Spawn(Run(std::move(operation), std::move(to)));
  return future;
}

}  // namespace veln::py::bridge_detail
