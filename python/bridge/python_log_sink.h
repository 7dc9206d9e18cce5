// The logging facade's sink for the extension module (runtime/log.h): events go to Python's
// `logging`, to the logger "veln_sdk" followed by the event's target with "::" turned into "."
// ("rpc::api::client" logs to "veln_sdk.rpc.api.client"). Whether a level is enabled is asked of
// that logger (isEnabledFor) before the message is built.
//
// The first time the library logs, the "veln_sdk" logger gets a logging.NullHandler, so that an
// application that configured no logging sees nothing (Python's last-resort handler would print
// warnings). Once the interpreter is finalising, events are dropped without touching Python; a
// failure inside `logging` is dropped as well, never raised into an operation.
#pragma once

namespace veln::py {

// Makes Python's `logging` the facade's sink (lock held). Touches no Python object: the loggers
// are looked up when events arrive.
void InstallPythonLogSink();

}  // namespace veln::py
