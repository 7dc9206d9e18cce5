// The well-known protobuf types that the node protocol uses, as published in package
// google.protobuf. Plain proto3: their scalars have no presence (zero and empty are not written).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "rpc/proto/message.h"

namespace veln::rpc::proto {

// A point in time: seconds since the Unix epoch and the nanoseconds within that second.
struct Timestamp {
  std::int64_t seconds = 0;
  std::int32_t nanos = 0;

  static constexpr std::string_view kName = "Timestamp";
  static constexpr auto Fields() {
    return std::tuple{Field<&Timestamp::seconds>{1, "seconds"},
                      Field<&Timestamp::nanos>{2, "nanos"}};
  }
  bool operator==(const Timestamp&) const = default;
};

// A signed span of time: seconds and nanoseconds of the same sign.
struct Duration {
  std::int64_t seconds = 0;
  std::int32_t nanos = 0;

  static constexpr std::string_view kName = "Duration";
  static constexpr auto Fields() {
    return std::tuple{Field<&Duration::seconds>{1, "seconds"}, Field<&Duration::nanos>{2, "nanos"}};
  }
  bool operator==(const Duration&) const = default;
};

// The fields a request asks for (read masks), as dotted paths.
struct FieldMask {
  std::vector<std::string> paths;

  static constexpr std::string_view kName = "FieldMask";
  static constexpr auto Fields() { return std::tuple{Field<&FieldMask::paths>{1, "paths"}}; }
  bool operator==(const FieldMask&) const = default;
};

// A message of any type, as its type URL and its encoded bytes.
struct Any {
  std::string type_url;
  Bytes value;

  static constexpr std::string_view kName = "Any";
  static constexpr auto Fields() {
    return std::tuple{Field<&Any::type_url>{1, "type_url"}, Field<&Any::value>{2, "value"}};
  }
  bool operator==(const Any&) const = default;
};

}  // namespace veln::rpc::proto
