#pragma once
// How a conversion tells its caller how far the reading has come, and how
// the caller asks it to stop. Called on the converting thread, between blocks
// of input, so an implementation needs no locks of its own unless another
// thread sets its stop request (use an atomic for that).

#include <cstdint>

namespace kelvo {

class ConversionProgress {
 public:
  virtual ~ConversionProgress() = default;
  // `bytesDone` of the input's `bytesTotal` bytes are read; `bytesTotal` is 0
  // when the size is not known beforehand (a pipe).
  virtual void Advance(std::uint64_t bytesDone, std::uint64_t bytesTotal) = 0;
  // True ends the reading at the next block; the conversion then writes nothing.
  virtual bool StopRequested() = 0;
};

}  // namespace kelvo
