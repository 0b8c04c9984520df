// Real-mode memory: the BIOS data area and the video segments. The EGA
// window at A000h goes through the card's map mask, bit mask, read map
// select, function select and latches.
#include <algorithm>
#include <cstring>

#include "machine/pc/machine_state.h"

namespace pc {
namespace detail {

void BumpVideo(uint64_t writes) { machine.video.generation += writes; }

namespace {

enum class Region : uint8_t { None, Bda, Ega, Vga, Hercules, Cga };

struct Place {
  Region region;
  uint32_t index;  // within the region's array
};

constexpr uint32_t kVideoA = 0xA0000, kVideoB0 = 0xB0000, kVideoB8 = 0xB8000, kVideoEnd = 0xC0000;

Place Locate(uint32_t linear) {
  const Machine& m = machine;
  if (linear >= kBdaBase && linear < kBdaBase + 0x100) return {Region::Bda, linear - kBdaBase};
  if (linear >= kVideoA && linear < kVideoB0) {
    if (m.video.mode == DisplayMode::Ega) return {Region::Ega, linear - kVideoA};
    if (m.video.mode == DisplayMode::Vga) return {Region::Vga, linear - kVideoA};
    return {Region::None, 0};
  }
  if (linear >= kVideoB0 && linear < kVideoB8) return {Region::Hercules, linear - kVideoB0};
  if (linear >= kVideoB8 && linear < kVideoEnd) {
    // The Hercules configuration switch maps its second page over the CGA's
    // memory; otherwise the CGA's 16 KiB appear twice in the 32 KiB window.
    if (m.herculesConfig & 0x02) return {Region::Hercules, linear - kVideoB0};
    return {Region::Cga, (linear - kVideoB8) & 0x3FFF};
  }
  return {Region::None, 0};
}

uint32_t Linear(uint16_t segment, uint16_t offset) { return (static_cast<uint32_t>(segment) << 4) + offset; }

uint8_t EgaRead(uint32_t off) {
  Machine& m = machine;
  for (int p = 0; p < 4; ++p) m.latch[p] = m.video.planes[p][off];
  return m.video.planes[m.gc[4] & 3][off];
}

void EgaWrite(uint32_t off, uint8_t value) {
  Machine& m = machine;
  const uint8_t mapMask = m.seq[2];
  const uint8_t bitMask = m.gc[8];
  const uint8_t function = (m.gc[3] >> 3) & 3;
  for (int p = 0; p < 4; ++p) {
    if (!(mapMask & (1u << p))) continue;
    const uint8_t latch = m.latch[p];
    uint8_t v = value;
    switch (function) {
      case 1: v &= latch; break;
      case 2: v |= latch; break;
      case 3: v ^= latch; break;
      default: break;
    }
    m.video.planes[p][off] = static_cast<uint8_t>((v & bitMask) | (latch & ~bitMask));
  }
}

uint8_t ReadLinear(uint32_t linear) {
  Machine& m = machine;
  const Place at = Locate(linear);
  switch (at.region) {
    case Region::Bda: return m.bda[at.index];
    case Region::Ega: return EgaRead(at.index);
    case Region::Vga: return m.video.vga[at.index];
    case Region::Hercules: return m.video.b000[at.index];
    case Region::Cga: return m.video.b800[at.index];
    case Region::None: break;
  }
  return 0xFF;
}

void WriteLinear(uint32_t linear, uint8_t value) {
  Machine& m = machine;
  const Place at = Locate(linear);
  switch (at.region) {
    case Region::Bda: m.bda[at.index] = value; return;
    case Region::Ega: EgaWrite(at.index, value); break;
    case Region::Vga: m.video.vga[at.index] = value; break;
    case Region::Hercules: m.video.b000[at.index] = value; break;
    case Region::Cga: m.video.b800[at.index] = value; break;
    case Region::None: return;
  }
  BumpVideo();
}

// Where plain copies into `span` bytes from `linear` land: the arrays of
// the one region (each enabled EGA plane), and whether they are video
// memory. False when the span needs the byte-by-byte path (a region
// boundary, or EGA logic that involves the latches).
struct PlainTargets {
  int count = 0;
  uint8_t* to[4] = {};
  bool video = false;
};

bool PlainSpan(uint32_t linear, std::size_t span, PlainTargets& t) {
  Machine& m = machine;
  const Place first = Locate(linear);
  const Place last = Locate(linear + static_cast<uint32_t>(span) - 1);
  if (first.region != last.region || last.index < first.index || last.index - first.index + 1 != span) {
    return false;
  }
  t.video = first.region != Region::Bda && first.region != Region::None;
  switch (first.region) {
    case Region::Ega:
      if (m.gc[8] != 0xFF || ((m.gc[3] >> 3) & 3) != 0) return false;
      for (int p = 0; p < 4; ++p) {
        if (m.seq[2] & (1u << p)) t.to[t.count++] = &m.video.planes[p][first.index];
      }
      break;
    case Region::Vga: t.to[t.count++] = &m.video.vga[first.index]; break;
    case Region::Hercules: t.to[t.count++] = &m.video.b000[first.index]; break;
    case Region::Cga: t.to[t.count++] = &m.video.b800[first.index]; break;
    case Region::Bda: t.to[t.count++] = &m.bda[first.index]; break;
    case Region::None: break;
  }
  return true;
}

// The whole block in one plain region: copied at once. Returns false when
// it needs the byte-by-byte path.
bool FastBlock(uint32_t linear, const uint8_t* source, std::size_t n) {
  PlainTargets t;
  if (!PlainSpan(linear, n, t)) return false;
  for (int k = 0; k < t.count; ++k) std::memcpy(t.to[k], source, n);
  if (t.video) BumpVideo(n);
  return true;
}

// Rows of n bytes, rowStride apart, all in one plain region: copied at
// once. Returns false when they need the byte-by-byte path.
bool FastRows(uint32_t linear, std::size_t rowStride, const uint8_t* source, std::size_t sourceStride, std::size_t n,
              std::size_t rows) {
  PlainTargets t;
  if (!PlainSpan(linear, (rows - 1) * rowStride + n, t)) return false;
  for (int k = 0; k < t.count; ++k) {
    for (std::size_t r = 0; r < rows; ++r) std::memcpy(t.to[k] + r * rowStride, source + r * sourceStride, n);
  }
  if (t.video) BumpVideo(n * rows);
  return true;
}

}  // namespace

}  // namespace detail

using detail::machine;

uint8_t PeekByte(uint16_t segment, uint16_t offset) { return detail::ReadLinear(detail::Linear(segment, offset)); }

void PokeByte(uint16_t segment, uint16_t offset, uint8_t value) {
  detail::WriteLinear(detail::Linear(segment, offset), value);
}

uint16_t PeekWord(uint16_t segment, uint16_t offset) {
  const uint8_t lo = PeekByte(segment, offset);
  const uint8_t hi = PeekByte(segment, static_cast<uint16_t>(offset + 1));
  return static_cast<uint16_t>(lo | (hi << 8));
}

void PokeWord(uint16_t segment, uint16_t offset, uint16_t value) {
  PokeByte(segment, offset, static_cast<uint8_t>(value & 0xFF));
  PokeByte(segment, static_cast<uint16_t>(offset + 1), static_cast<uint8_t>(value >> 8));
}

void PokeBlock(uint16_t segment, uint16_t offset, const uint8_t* source, std::size_t n) {
  if (n == 0) return;
  // rep movsb wraps its offset inside the segment; such a block goes byte by byte.
  if (static_cast<std::size_t>(offset) + n <= 0x10000 &&
      detail::FastBlock(detail::Linear(segment, offset), source, n)) {
    return;
  }
  for (std::size_t i = 0; i < n; ++i) PokeByte(segment, static_cast<uint16_t>(offset + i), source[i]);
}

// Rows that do not overlap and stay inside the segment go at once (the
// planes of an EGA copy one after another, which for plain writes leaves
// the same memory as row after row).
void PokeRows(uint16_t segment, uint16_t offset, std::size_t rowStride, const uint8_t* source, std::size_t sourceStride,
              std::size_t n, std::size_t rows) {
  if (n == 0 || rows == 0) return;
  if (rowStride >= n && static_cast<std::size_t>(offset) + (rows - 1) * rowStride + n <= 0x10000 &&
      detail::FastRows(detail::Linear(segment, offset), rowStride, source, sourceStride, n, rows)) {
    return;
  }
  for (std::size_t r = 0; r < rows; ++r)
    PokeBlock(segment, static_cast<uint16_t>(offset + r * rowStride), source + r * sourceStride, n);
}

const VideoState& Video() { return machine.video; }

}  // namespace pc
