// How a side-service client is held: behind its own first-come, first-served asynchronous mutex,
// through a shared handle. An empty handle is a service whose URL was not given. An operation
// holds the mutex from the readiness wait until the reply and its trailers are read, so calls to
// one service through one holder run one at a time in arrival order; the guard is released on
// every exit, cancellation included.
#pragma once

#include <memory>
#include <utility>

#include "runtime/mutex.h"

namespace veln::sdk::side_services {

template <class Client>
struct GuardedClient {
  explicit GuardedClient(Client client_in) : client(std::move(client_in)) {}

  runtime::Mutex mutex;
  Client client;  // used only while `mutex` is held
};

template <class Client>
using ClientSlot = std::shared_ptr<GuardedClient<Client>>;

template <class Client>
ClientSlot<Client> MakeSlot(Client client) {
  return std::make_shared<GuardedClient<Client>>(std::move(client));
}

}  // namespace veln::sdk::side_services
