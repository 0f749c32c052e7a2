#pragma once
// Storage for bytes that are written before they are read: it grows without
// clearing what is about to be written over (a std::string or std::vector
// would zero it first), and is kept from use to use so that it settles at the
// size its work needs.

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>

namespace kelvo {

class UnzeroedBuffer {
 public:
  char* data() const { return data_.get(); }
  std::size_t capacity() const { return capacity_; }

  // Room for at least `wanted` bytes, at least doubling the capacity; the
  // first `keep` bytes stay as they were.
  void Grow(std::size_t keep, std::size_t wanted) {
    wanted = std::max(2 * capacity_, wanted);
    auto bigger = std::make_unique_for_overwrite<char[]>(wanted);
    if (keep > 0) std::memcpy(bigger.get(), data_.get(), keep);  // data_ is null before the first growth
    data_ = std::move(bigger);
    capacity_ = wanted;
  }

 private:
  std::unique_ptr<char[]> data_;
  std::size_t capacity_ = 0;
};

}  // namespace kelvo
