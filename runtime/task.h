// Task<T>: the type of every asynchronous operation of the library, a C++20 coroutine on the
// process-wide runtime (runtime/runtime.h) that produces a T.
//
// A task is lazy: creating it runs nothing; it runs when it is awaited or started with Spawn
// (runtime/spawn.h). Failures are reported in the produced value (a veln::Result), never by
// throwing. The one exception that travels through tasks is the runtime's own cancellation: once an
// operation is cancelled, the step it awaits (or the next one it starts) ends by throwing
// boost::system::system_error(operation_aborted). That unwinds the coroutine, runs the destructors
// of everything it holds (lock guards, key copies, calls in flight), and is absorbed where the
// operation was spawned. Code that awaits tasks lets it pass.
//
// g++ 12 miscompiles a co_await written inside the condition of an if statement (the awaited
// frame is lost when the awaited call takes a task by value, and the process crashes). Await into
// a local first: `const bool done = co_await F(std::move(task)); if (!done) ...`.
//
// This header brings in only Asio's coroutine type; the heavy parts of Asio stay in runtime/*.cc.
#pragma once

#include <boost/asio/awaitable.hpp>

namespace veln::runtime {

template <class T = void>
using Task = boost::asio::awaitable<T>;

}  // namespace veln::runtime
