// SizeOneVec: a sequence that holds exactly one element. In BCS it is a list: the count 1 and the
// element. The reader reads the count and every element in full before it checks that the count
// is 1 ("Expected a vec of size 1"), so a short second element is a truncation, not a count error.
#pragma once

#include <utility>
#include <vector>

#include "types/bcs/decode.h"
#include "types/bcs/encode.h"

namespace veln::types {

template <class T>
class SizeOneVec {
 public:
  SizeOneVec() = default;
  explicit SizeOneVec(T element) : element_(std::move(element)) {}

  const T& element() const { return element_; }

  void BcsWrite(bcs::Writer& writer) const {
    writer.Length(1);
    bcs::Write(writer, element_);
  }
  static bcs::ReadResult<SizeOneVec> BcsRead(bcs::Reader& reader) {
    VELN_TRY(std::vector<T> elements, bcs::Read<std::vector<T>>(reader));
    if (elements.size() != 1) return Err(bcs::Error("Expected a vec of size 1"));
    return SizeOneVec(std::move(elements.front()));
  }

  friend bool operator==(const SizeOneVec&, const SizeOneVec&) = default;

 private:
  T element_;
};

}  // namespace veln::types
