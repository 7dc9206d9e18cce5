// The header-merge rule of channels, transport error texts, and gRPC's log lines reaching the
// logging facade.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include <grpc/support/log.h>

#include "rpc/transport/metadata.h"
#include "rpc/transport/transport_error.h"
#include "rpc/transport/grpc/internal/log_routing.h"
#include "runtime/log.h"

namespace veln::rpc::transport {
namespace {

using ::testing::ElementsAre;
using ::testing::Pair;

// Three independent checks of small parts, none of which opens a connection. Header lists go
// through MergeHeaders and are compared whole, error kinds are turned into texts, and a gRPC log
// line is followed through the logging facade into a Recorder that stands in as the sink.
TEST(MergeHeadersTest, ExtraNamesReplaceTheRequestsValuesOtherNamesStay) {
  struct Case {
    Metadata request;
    Metadata extra;
    Metadata merged;
  };
  // In the third case both request values of "a" go, "b" stays, and the two extra values follow in
  // their own order: b=2, a=x, a=y.
  const Case cases[] = {
      {{{"a", "1"}, {"b", "2"}}, {}, {{"a", "1"}, {"b", "2"}}},
      {{}, {{"a", "x"}}, {{"a", "x"}}},
      {{{"a", "1"}, {"b", "2"}, {"a", "3"}}, {{"a", "x"}, {"a", "y"}},
       {{"b", "2"}, {"a", "x"}, {"a", "y"}}},
      {{{"b", "2"}}, {{"a", "x"}}, {{"b", "2"}, {"a", "x"}}},
  };
  for (const Case& c : cases) EXPECT_EQ(MergeHeaders(c.request, c.extra), c.merged);
}

// The detail "x" must not appear in the message, which depends on the kind alone.
TEST(TransportErrorTest, KindsReadAsTheirTexts) {
  EXPECT_EQ((TransportError{TransportError::Kind::kInvalidUri, "x"}.message()), "invalid URI");
  EXPECT_EQ((TransportError{TransportError::Kind::kTransport, "x"}.message()), "transport error");
  EXPECT_EQ((TransportError{TransportError::Kind::kCancelled, "x"}.message()), "cancelled");
}

class Recorder final : public runtime::LogSink {
 public:
  bool Enabled(runtime::Level, std::string_view) const override { return true; }
  // The views are copied into one string, because they need not outlive the call; the lock is
  // there because a sink may be called from several threads.
  void Write(runtime::Level level, std::string_view target, std::string_view message) override {
    std::lock_guard lock(mutex);
    events.emplace_back(level, std::string(target) + ": " + std::string(message));
  }
  std::mutex mutex;
  std::vector<std::pair<runtime::Level, std::string>> events;
};

TEST(LogRoutingTest, GrpcLogLinesGoToTheFacadeWithTargetGrpc) {
  auto recorder = std::make_shared<Recorder>();
  runtime::SetLogSink(recorder);
  rpc::transport::grpc::internal::RouteGrpcLogs();
  gpr_log(GPR_ERROR, "routed %d", 7);
  // The recorder outlives its time as sink through the local pointer, so its events can still be
  // read. The line logged next must not be among them.
  runtime::SetLogSink(nullptr);
  gpr_log(GPR_ERROR, "dropped without a sink");
  EXPECT_THAT(recorder->events, ElementsAre(Pair(runtime::Level::kError, "grpc: routed 7")));
}

}  // namespace
}  // namespace veln::rpc::transport
