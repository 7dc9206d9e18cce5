// How a channel's extra headers join the metadata of a request: for every name the extra headers
// hold, the request's own values under that name are replaced by all of the extra values for it;
// names the extra headers do not hold keep the request's values. Empty extra headers leave the
// request untouched.
#pragma once

#include "rpc/transport/call_status.h"

namespace veln::rpc::transport {

Metadata MergeHeaders(Metadata request, const Metadata& extra);

}  // namespace veln::rpc::transport
