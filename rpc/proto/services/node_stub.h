// NodeStub: what the four stubs of the full node share. A node client builds a stub per call (or
// per subscription) over its shared transport and drops it afterwards; each operation is one call
// of a method in rpc/proto/services/methods.h through the one call path (rpc/call/call.h). The
// stub must outlive the call it started; a stream it returns does not need it.
#pragma once

#include <memory>
#include <utility>

#include "rpc/call/call.h"
#include "rpc/proto/services/methods.h"

namespace veln::rpc::proto::services {

using call::CallStatus;
using call::Request;
using call::Response;
using call::UnaryResult;
using transport::Metadata;
using StubSettings = call::CallSettings;

class NodeStub {
 public:
  explicit NodeStub(std::shared_ptr<transport::Transport> transport, StubSettings settings = {})
      : transport_(std::move(transport)), settings_(settings) {}

 protected:
  template <class M>
  UnaryResult<typename M::Reply> Unary(M method, Request<typename M::Request> request) const {
    return call::UnaryCall(*transport_, method, std::move(request), settings_);
  }

  template <class M>
  auto ServerStream(M method, Request<typename M::Request> request) const {
    return call::ServerStreamCall(*transport_, method, std::move(request), settings_);
  }

 private:
  std::shared_ptr<transport::Transport> transport_;
  StubSettings settings_;
};

}  // namespace veln::rpc::proto::services
