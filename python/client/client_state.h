// The native state of a VelnClient instance, made once by the construction operation and never
// changed: the SDK client (the node client behind its lock, and the scoring and admin clients
// when their URLs were given), the faucet client that request_faucet uses (the SDK client's own
// faucet slot stays empty), and the proxy client, whose one validator base URL is the node URL.
// Operations copy what they need (shared handles, never connections), so an instance may be
// dropped while its operations run.
#pragma once

#include "python/kit/python.h"
#include "python/kit/static_class.h"
#include "sdk/client/veln_client.h"
#include "sdk/proxy_client/proxy_client.h"
#include "sdk/side_services/faucet_client.h"
#include "sdk/side_services/guarded_client.h"

namespace veln::py {

struct ClientState {
  sdk::VelnClient sdk;
  sdk::side_services::ClientSlot<sdk::faucet::FaucetClient> faucet;
  sdk::proxy_client::ProxyClient proxy;
};

using PyVelnClient = Instance<ClientState>;

// The state of a VelnClient instance (the method descriptor has checked the type).
inline const ClientState& ClientOf(PyObject* self) { return PyVelnClient::Of(self); }

}  // namespace veln::py
