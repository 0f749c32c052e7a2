#pragma once
// In-memory form of one converted toolpath: the operation header (exactly the
// keys of the path file's header block) and its motion points.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kelvo {

struct alignas(64) ToolpathPoint {  // one cache line each
  std::int32_t feedMove = 1;  // 1: feed move ("L:"), 0: rapid move ("R:")
  double x = 0, y = 0, z = 0;  // millimetres
  double a = 0, b = 0, c = 0;  // degrees
  double feed = 0;             // millimetres per second
};

// Append-only sequence of fixed-size point records. Stored in fixed blocks so
// that growing never copies the points already held: peak memory stays close
// to one record per point even for multi-million-point jobs. Appending a
// whole list takes over its blocks as they are, so a block that is not full
// can sit in the middle; indexing is a shift while there is none. A list
// that is cleared keeps its blocks for the points put in next: a stream of
// blocks of points reuses the same memory from block to block.
class PointList {
 public:
  static constexpr std::size_t kBlockShift = 10;  // 64 KiB blocks: small lists stay small
  static constexpr std::size_t kBlockSize = std::size_t{1} << kBlockShift;

  void push_back(const ToolpathPoint& p) {
    if (next_ == blockEnd_) AddBlock();
    *next_ = p;
    ++next_;
    ++size_;
  }
  // No points, the blocks kept for the next ones.
  void clear();
  // Moves every point of `other` to the end of this list, without copying them.
  void append(PointList&& other);

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const ToolpathPoint& operator[](std::size_t i) const {
    if (allFull_) return blocks_[i >> kBlockShift][i & (kBlockSize - 1)];
    const std::size_t k = BlockOf(i);
    return blocks_[k][i - starts_[k]];
  }
  ToolpathPoint& operator[](std::size_t i) {
    return const_cast<ToolpathPoint&>(static_cast<const PointList&>(*this)[i]);
  }

  // Calls f(const ToolpathPoint*, count) for each contiguous run of the
  // points [begin, end), in order.
  template <class F>
  void ForEachRun(std::size_t begin, std::size_t end, F&& f) const {
    if (begin >= end) return;
    for (std::size_t k = BlockOf(begin); begin < end; ++k) {
      const std::size_t blockEnd = k + 1 < starts_.size() ? starts_[k + 1] : size_;
      const std::size_t stop = blockEnd < end ? blockEnd : end;
      f(blocks_[k].get() + (begin - starts_[k]), stop - begin);
      begin = stop;
    }
  }
  template <class F>
  void ForEachRun(F&& f) const {
    ForEachRun(0, size_, f);
  }

 private:
  void AddBlock();
  std::size_t BlockOf(std::size_t i) const;  // the block holding point i

  std::vector<std::unique_ptr<ToolpathPoint[]>> blocks_;
  std::vector<std::unique_ptr<ToolpathPoint[]>> spare_;  // cleared blocks, for AddBlock
  std::vector<std::size_t> starts_;  // index of each block's first point
  std::size_t size_ = 0;
  ToolpathPoint* next_ = nullptr;  // free space in the last block
  ToolpathPoint* blockEnd_ = nullptr;
  bool allFull_ = true;  // every block but the last is full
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

// The header a conversion starts from, before the first line is read:
// op_id, op_num and ToolNumber 1 (a LOADTL changes the tool), the rest 0 or empty.
inline void StartOperation(ToolpathOperation& op) {
  op.op_id = 1;
  op.op_num = 1;
  op.ToolNumber = 1;
}

}  // namespace kelvo
