// The frame watch on hand-made frames, for what a live server cannot be made to show on cue: the
// guard's own frames for the server wait for the end of the frame gRPC is in the middle of, and a
// prefix piece held back at the end of one frame reaches gRPC as sent when the stream ends there.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "rpc/transport/grpc/reply_guard/frame_watch.h"
#include "rpc/transport/grpc/reply_guard/http2_frames.h"

namespace veln::rpc::transport::grpc::reply_guard {
namespace {

ByteQueue Preface() { return ByteQueue(kClientPreface.begin(), kClientPreface.end()); }

ByteQueue Headers(std::uint32_t stream) {
  ByteQueue frame;
  AppendFrameHeader({1, static_cast<std::uint8_t>(FrameType::kHeaders), kEndHeaders, stream}, frame);
  frame.push_back(0x83);  // ":method: POST" from the static table
  return frame;
}

ByteQueue Data(std::uint32_t stream, std::uint8_t flags, ByteQueue payload) {
  ByteQueue frame;
  AppendDataFrame(stream, flags, payload, frame);
  return frame;
}

class FrameWatchTest : public ::testing::Test {
 protected:
  FrameWatchTest() : watch_(std::make_shared<std::atomic<std::size_t>>(100)) {
    ByteQueue opening = Preface();
    const ByteQueue headers = Headers(1);
    opening.insert(opening.end(), headers.begin(), headers.end());
    watch_.FromClient(opening, to_server_);
    to_server_.clear();
  }

  FrameWatch watch_;
  ByteQueue to_server_;
  ByteQueue to_client_;
};

TEST_F(FrameWatchTest, ItsFramesForTheServerWaitForTheEndOfGrpcsFrame) {
  // gRPC is halfway through a PING when the server announces a message of 1000 bytes.
  ByteQueue ping;
  AppendFrameHeader({8, 0x6, 0, 0}, ping);
  ping.insert(ping.end(), 8, 0xab);
  watch_.FromClient(std::span(ping).first(12), to_server_);
  watch_.FromServer(Data(1, 0, {0, 0, 0, 0x03, 0xe8}), to_client_, to_server_);
  EXPECT_EQ(to_server_, ByteQueue(ping.begin(), ping.begin() + 12));

  watch_.FromClient(std::span(ping).subspan(12), to_server_);
  // The stream is reset, and the refused frame, counted by the server but never passed to gRPC,
  // comes back to the connection's window.
  ByteQueue expected = ping;
  AppendRstStream(1, kCancelCode, expected);
  AppendWindowUpdate(0, 5, expected);
  EXPECT_EQ(to_server_, expected);
  // What the server sent on the stream before it saw the reset is dropped and given back too.
  watch_.FromServer(Data(1, 0, {1, 2, 3}), to_client_, to_server_);
  AppendWindowUpdate(0, 3, expected);
  EXPECT_EQ(to_server_, expected);
  // gRPC got the trailers that end the stream, one frame, and none of the message.
  ASSERT_GE(to_client_.size(), kFrameHeaderSize);
  const FrameHeader trailers = ParseFrameHeader(std::span(to_client_).first<kFrameHeaderSize>());
  EXPECT_TRUE(trailers.is(FrameType::kHeaders));
  EXPECT_EQ(trailers.flags, kEndStream | kEndHeaders);
  EXPECT_EQ(trailers.stream, 1u);
  EXPECT_EQ(kFrameHeaderSize + trailers.length, to_client_.size());
}

TEST_F(FrameWatchTest, ItsFramesForTheServerStayOutOfGrpcsHeaderBlocks) {
  // gRPC's request headers for stream 3 come in two frames; between them, stream 1 is refused.
  ByteQueue first;
  AppendFrameHeader({1, static_cast<std::uint8_t>(FrameType::kHeaders), 0, 3}, first);
  first.push_back(0x83);
  watch_.FromClient(first, to_server_);
  watch_.FromServer(Data(1, 0, {0, 0, 0, 0x03, 0xe8}), to_client_, to_server_);
  EXPECT_EQ(to_server_, first);

  ByteQueue rest;
  AppendFrameHeader({1, static_cast<std::uint8_t>(FrameType::kContinuation), kEndHeaders, 3}, rest);
  rest.push_back(0x86);  // ":scheme: http"
  watch_.FromClient(rest, to_server_);
  ByteQueue expected = first;
  expected.insert(expected.end(), rest.begin(), rest.end());
  AppendRstStream(1, kCancelCode, expected);
  AppendWindowUpdate(0, 5, expected);
  EXPECT_EQ(to_server_, expected);
}

TEST_F(FrameWatchTest, WindowsComeBackSummedOnceGrpcIsBetweenFrames) {
  // gRPC resets stream 1 while a prefix piece of it is held back: the piece comes back to the
  // connection's window. Then gRPC is in the middle of a PING while the server's frames for the
  // stream arrive: they come back too, in one update after the PING.
  watch_.FromServer(Data(1, 0, {0, 0, 0}), to_client_, to_server_);
  ByteQueue reset;
  AppendRstStream(1, kCancelCode, reset);
  ByteQueue ping;
  AppendFrameHeader({8, 0x6, 0, 0}, ping);
  ping.insert(ping.end(), 8, 0xab);
  watch_.FromClient(reset, to_server_);
  watch_.FromClient(std::span(ping).first(ping.size() - 1), to_server_);
  for (int i = 0; i < 100; ++i) watch_.FromServer(Data(1, 0, {1}), to_client_, to_server_);
  watch_.FromClient(std::span(ping).last(1), to_server_);
  ByteQueue expected = reset;
  AppendWindowUpdate(0, 3, expected);
  expected.insert(expected.end(), ping.begin(), ping.end());
  AppendWindowUpdate(0, 100, expected);
  EXPECT_EQ(to_server_, expected);
  EXPECT_TRUE(to_client_.empty());
}

TEST_F(FrameWatchTest, AHeldBackPrefixPieceReachesGrpcWhenTheStreamEnds) {
  // A whole 2-byte message, then the first 3 bytes of a prefix: the piece waits.
  watch_.FromServer(Data(1, 0, {0, 0, 0, 0, 2, 'o', 'k', 0, 0, 0}), to_client_, to_server_);
  EXPECT_EQ(to_client_, Data(1, 0, {0, 0, 0, 0, 2, 'o', 'k'}));
  // The trailers come next: the piece goes first, as the server sent it, and nothing is refused.
  ByteQueue trailers;
  AppendFrameHeader({1, static_cast<std::uint8_t>(FrameType::kHeaders), kEndStream | kEndHeaders, 1},
                    trailers);
  trailers.push_back(0x88);  // ":status: 200"
  to_client_.clear();
  watch_.FromServer(trailers, to_client_, to_server_);
  ByteQueue expected = Data(1, 0, {0, 0, 0});
  expected.insert(expected.end(), trailers.begin(), trailers.end());
  EXPECT_EQ(to_client_, expected);
  EXPECT_TRUE(to_server_.empty());
}

TEST_F(FrameWatchTest, HeadersThatDoNotEndTheStreamLeaveAPrefixPieceHeld) {
  // Two bytes of a prefix, headers that do not end the stream, then the rest of a prefix that
  // announces 2000 bytes: the message is refused, and gRPC got none of its prefix.
  watch_.FromServer(Data(1, 0, {0, 0}), to_client_, to_server_);
  ByteQueue headers;
  AppendFrameHeader({1, static_cast<std::uint8_t>(FrameType::kHeaders), kEndHeaders, 1}, headers);
  headers.push_back(0x88);
  watch_.FromServer(headers, to_client_, to_server_);
  EXPECT_EQ(to_client_, headers);
  to_client_.clear();
  watch_.FromServer(Data(1, 0, {0, 0x07, 0xd0}), to_client_, to_server_);
  const FrameHeader trailers = ParseFrameHeader(std::span(to_client_).first<kFrameHeaderSize>());
  EXPECT_TRUE(trailers.is(FrameType::kHeaders));
  EXPECT_EQ(kFrameHeaderSize + trailers.length, to_client_.size()) << "trailers only";
}

TEST_F(FrameWatchTest, FramesOfStreamsGrpcDidNotOpenPassUnread) {
  const ByteQueue frame = Data(3, kEndStream, {0, 0xff, 0xff, 0xff, 0xff});
  watch_.FromServer(frame, to_client_, to_server_);
  EXPECT_EQ(to_client_, frame);
  EXPECT_TRUE(to_server_.empty());
}

}  // namespace
}  // namespace veln::rpc::transport::grpc::reply_guard
