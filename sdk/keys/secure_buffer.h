// SecureBuffer<T>: a heap buffer for secret material (key bytes, seeds, chain codes, phrase text)
// that overwrites its whole allocation with zeros when it is freed, moved from or shrunk.
//
// The capacity is fixed when the buffer is made: it never reallocates, so no unwiped copy of the
// contents is ever left behind by growth. Appending beyond the capacity is a programming error and
// ends the process. The buffer owns its allocation; it is move-only, and Clone() makes an
// independent wiping copy.
//
// This is the key module's own small wiping buffer until a project-wide one is available.
#pragma once

#include <sodium.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>

#include "sdk/keys/internal_failure.h"

namespace veln::keys {

template <class T>
class SecureBuffer {
  static_assert(std::is_trivially_copyable_v<T>, "secrets are plain bytes or code units");

 public:
  SecureBuffer() = default;

  // A buffer of `size` zero elements (capacity = size).
  explicit SecureBuffer(std::size_t size) : SecureBuffer(WithCapacity(size)) { size_ = size; }

  // An empty buffer that can take up to `capacity` elements.
  static SecureBuffer WithCapacity(std::size_t capacity) {
    SecureBuffer buffer;
    buffer.data_ = std::make_unique<T[]>(capacity);  // value-initialised: zeros
    buffer.capacity_ = capacity;
    return buffer;
  }

  static SecureBuffer CopyOf(std::span<const T> source) {
    SecureBuffer buffer = WithCapacity(source.size());
    buffer.Append(source);
    return buffer;
  }

  SecureBuffer(SecureBuffer&& other) noexcept { *this = std::move(other); }
  SecureBuffer& operator=(SecureBuffer&& other) noexcept {
    if (this != &other) {
      Wipe();
      data_ = std::move(other.data_);
      size_ = std::exchange(other.size_, 0);
      capacity_ = std::exchange(other.capacity_, 0);
    }
    return *this;
  }
  SecureBuffer(const SecureBuffer&) = delete;
  SecureBuffer& operator=(const SecureBuffer&) = delete;
  ~SecureBuffer() { Wipe(); }

  SecureBuffer Clone() const { return CopyOf(span()); }

  T* data() { return data_.get(); }
  const T* data() const { return data_.get(); }
  std::size_t size() const { return size_; }
  std::size_t capacity() const { return capacity_; }
  bool empty() const { return size_ == 0; }
  T& operator[](std::size_t i) { return data_[i]; }
  const T& operator[](std::size_t i) const { return data_[i]; }

  std::span<T> span() { return {data_.get(), size_}; }
  std::span<const T> span() const { return {data_.get(), size_}; }

  void Append(std::span<const T> more) {
    if (more.size() > capacity_ - size_) CapacityExceeded();
    if (!more.empty()) std::memcpy(data_.get() + size_, more.data(), more.size() * sizeof(T));
    size_ += more.size();
  }
  void Append(const T& element) { Append(std::span<const T>(&element, 1)); }

  // Marks `size` elements as used after a C API has written them into data() directly.
  void SetSize(std::size_t size) {
    if (size > capacity_) CapacityExceeded();
    if (size < size_) sodium_memzero(data_.get() + size, (size_ - size) * sizeof(T));
    size_ = size;
  }

 private:
  [[noreturn]] static void CapacityExceeded() { InternalFailure("secure buffer capacity exceeded"); }

  void Wipe() {
    if (data_) sodium_memzero(data_.get(), capacity_ * sizeof(T));
    size_ = 0;
  }

  std::unique_ptr<T[]> data_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

using SecureBytes = SecureBuffer<std::uint8_t>;

// Secret text (a phrase) kept in wiping bytes, read as UTF-8.
inline std::string_view AsText(const SecureBytes& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

inline std::span<const std::uint8_t> AsBytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace veln::keys
