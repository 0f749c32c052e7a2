#pragma once
// In-memory form of one converted toolpath: the operation header (exactly the
// keys of the path file's header block) and its motion points.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
// can sit in the middle; indexing is a shift while there is none.
class PointList {
 public:
  static constexpr std::size_t kBlockShift = 10;  // 64 KiB blocks: small lists stay small
  static constexpr std::size_t kBlockSize = std::size_t{1} << kBlockShift;

  // Points are written past the cache where the processor can: a list of
  // millions would only push everything else out of it. Such writes are
  // ordered for other threads by Publish().
  void push_back(const ToolpathPoint& p) {
    if (next_ == blockEnd_) AddBlock();
#if defined(__SSE2__)
    const auto* from = reinterpret_cast<const __m128i*>(&p);
    auto* to = reinterpret_cast<__m128i*>(next_);
    for (int n = 0; n < 4; ++n) _mm_stream_si128(to + n, _mm_load_si128(from + n));
#else
    *next_ = p;
#endif
    ++next_;
    ++size_;
  }
  // Makes every point written by this thread visible to the threads it
  // hands the list to next.
  static void Publish() {
#if defined(__SSE2__)
    _mm_sfence();
#endif
  }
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
