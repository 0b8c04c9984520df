// The program's heap: zero-filled blocks up to a fixed size, as much as DOS
// leaves a program of this size. Blocks live until the machine is reset.
#include <memory>

#include "machine/pc/machine_state.h"

namespace pc {

using detail::machine;

void SetHeapLimit(std::size_t bytes) { machine.heapLimit = bytes; }

void* HeapAlloc(std::size_t size, uint16_t placeSegment, uint16_t placeOffset) {
  detail::Machine& m = machine;
  // The heap hands out whole 8-byte granules.
  const std::size_t granted = (size + 7) / 8 * 8;
  if (granted < size || m.heapUsed > m.heapLimit || granted > m.heapLimit - m.heapUsed) {
    RunError(203, placeSegment, placeOffset);
  }
  auto block = std::make_unique<uint8_t[]>(granted == 0 ? 1 : granted);  // value-initialised: zeros
  void* p = block.get();
  m.heapBlocks.push_back(std::move(block));
  m.heapUsed += granted;
  return p;
}

}  // namespace pc
