#pragma once
// In-memory form of one converted toolpath: the operation header (exactly the
// keys of the path file's header block) and its motion points.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kelvo {

struct ToolpathPoint {
  std::int32_t feedMove = 1;  // 1: feed move ("L:"), 0: rapid move ("R:")
  double x = 0, y = 0, z = 0;  // millimetres
  double a = 0, b = 0, c = 0;  // degrees
  double feed = 0;             // millimetres per second
};

// Append-only sequence of fixed-size point records. Stored in fixed blocks so
// that growing never copies the points already held: peak memory stays close
// to one record per point even for multi-million-point jobs.
class PointList {
 public:
  static constexpr std::size_t kBlockShift = 10;  // 64 KiB blocks: small lists stay small
  static constexpr std::size_t kBlockSize = std::size_t{1} << kBlockShift;

  void push_back(const ToolpathPoint& p) {
    if ((size_ & (kBlockSize - 1)) == 0) blocks_.push_back(std::make_unique_for_overwrite<ToolpathPoint[]>(kBlockSize));
    blocks_.back()[size_ & (kBlockSize - 1)] = p;
    ++size_;
  }
  // Moves every point of `other` to the end of this list.
  void append(PointList&& other);

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const ToolpathPoint& operator[](std::size_t i) const { return blocks_[i >> kBlockShift][i & (kBlockSize - 1)]; }
  ToolpathPoint& operator[](std::size_t i) { return blocks_[i >> kBlockShift][i & (kBlockSize - 1)]; }

  // Calls f(const ToolpathPoint*, count) for each contiguous run, in order.
  template <class F>
  void ForEachRun(F&& f) const {
    std::size_t left = size_;
    for (const auto& block : blocks_) {
      std::size_t n = left < kBlockSize ? left : kBlockSize;
      f(block.get(), n);
      left -= n;
    }
  }

 private:
  std::vector<std::unique_ptr<ToolpathPoint[]>> blocks_;
  std::size_t size_ = 0;
};

struct ToolpathOperation {
  std::int32_t op_id = 0;
  std::int32_t ToolNumber = 0;
  std::int32_t op_num = 0;
  std::int32_t opType = 0;
  std::string ToolName;
  std::string WCSName;
  std::int32_t SpindleSpeed = 0;
  std::int32_t HeadNumber = 0;
  std::string ToolpathGroupName;
  PointList points;
};

}  // namespace kelvo
