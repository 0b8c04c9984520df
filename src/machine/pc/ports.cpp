// I/O ports: the timer chip, the keyboard and interrupt controllers, the
// game port, and the adapter registers (EGA sequencer and graphics
// controller, Hercules CRT controller, mode and configuration).
#include <climits>
#include <cmath>

#include "machine/pc/machine_state.h"

namespace pc {
namespace {

using detail::machine;

void ProgramTimer(uint32_t count) {
  machine.divisor = count == 0 ? 65536 : count;
  machine.nextTick = CurrentTime() + machine.divisor;
}

void TimerControl(uint8_t value) {
  if ((value >> 6) != 0) return;  // channels 1 and 2 are not modelled
  const uint8_t access = (value >> 4) & 3;
  if (access == 0) return;  // counter latch: nothing reads the count back
  machine.timerAccess = access;
  machine.timerWantHigh = false;
}

void TimerData(uint8_t value) {
  detail::Machine& m = machine;
  switch (m.timerAccess) {
    case 1: ProgramTimer(value); break;
    case 2: ProgramTimer(static_cast<uint32_t>(value) << 8); break;
    default:
      if (!m.timerWantHigh) {
        m.timerLow = value;
        m.timerWantHigh = true;
      } else {
        m.timerWantHigh = false;
        ProgramTimer(m.timerLow | (static_cast<uint32_t>(value) << 8));
      }
      break;
  }
}

// Writing the game port fires the four one-shots; each stays on for a time
// that grows with its axis's deflection, counted here in reads of the port.
void StartGamePort() {
  detail::Machine& m = machine;
  m.gamePortStarted = true;
  m.gamePortReads = 0;
  for (int s = 0; s < 2; ++s) {
    const detail::Stick& st = m.sticks[s];
    m.axisCount[2 * s] = st.connected ? static_cast<int32_t>(std::lround(100.0 * (1.0 + st.x))) : -1;
    m.axisCount[2 * s + 1] = st.connected ? static_cast<int32_t>(std::lround(100.0 * (1.0 + st.y))) : -1;
  }
}

uint8_t ReadGamePort() {
  detail::Machine& m = machine;
  uint8_t v = 0;
  if (m.gamePortStarted) {
    for (int k = 0; k < 4; ++k) {
      // An empty socket's one-shot never times out.
      if (m.axisCount[k] < 0 || m.gamePortReads < m.axisCount[k]) v |= static_cast<uint8_t>(1u << k);
    }
    if (m.gamePortReads < INT32_MAX) ++m.gamePortReads;
  }
  for (int s = 0; s < 2; ++s) {
    for (int b = 0; b < 2; ++b) {
      const bool pressed = m.sticks[s].connected && m.sticks[s].button[b];
      if (!pressed) v |= static_cast<uint8_t>(0x10u << (2 * s + b));
    }
  }
  return v;
}

// The card shows graphics only when the configuration switch allows them and
// the mode register asks for graphics with the display on.
void UpdateHercules() {
  detail::Machine& m = machine;
  const bool graphics = (m.herculesConfig & 0x01) && (m.herculesMode & 0x02) && (m.herculesMode & 0x08);
  if (graphics && m.video.mode != DisplayMode::Hercules) {
    m.video.mode = DisplayMode::Hercules;
    detail::BumpVideo();
  } else if (!graphics && m.video.mode == DisplayMode::Hercules) {
    m.video.mode = DisplayMode::Text;
    detail::BumpVideo();
  }
}

}  // namespace

uint8_t InPort(uint16_t port) {
  detail::Machine& m = machine;
  switch (port) {
    case kPortInterruptController: return 0;
    case kPortKeyboardData: return m.port60;
    case kPortKeyboardControl: return m.port61;
    case kPortGame: return ReadGamePort();
    case kPortEgaSequencerIndex: return m.seqIndex;
    case kPortEgaSequencerData: return m.seq[m.seqIndex & 7];
    case kPortEgaGraphicsIndex: return m.gcIndex;
    case kPortEgaGraphicsData: return m.gc[m.gcIndex & 15];
    case kPortHgcCrtcIndex: return m.crtcIndex;
    case kPortHgcCrtcData: return m.crtc[m.crtcIndex & 31];
    default: return 0xFF;
  }
}

void OutPort(uint16_t port, uint8_t value) {
  detail::Machine& m = machine;
  switch (port) {
    case kPortInterruptController: break;  // end of interrupt: nothing is held in service between deliveries
    case kPortTimer0: TimerData(value); break;
    case kPortTimerControl: TimerControl(value); break;
    case kPortKeyboardControl: m.port61 = value; break;
    case kPortGame: StartGamePort(); break;
    case kPortEgaSequencerIndex: m.seqIndex = value; break;
    case kPortEgaSequencerData: m.seq[m.seqIndex & 7] = value; break;
    case kPortEgaGraphicsIndex: m.gcIndex = value; break;
    case kPortEgaGraphicsData: m.gc[m.gcIndex & 15] = value; break;
    case kPortHgcCrtcIndex: m.crtcIndex = value; break;
    case kPortHgcCrtcData: m.crtc[m.crtcIndex & 31] = value; break;
    case kPortHgcMode:
      m.herculesMode = value;
      UpdateHercules();
      break;
    case kPortHgcConfig:
      m.herculesConfig = value;
      UpdateHercules();
      break;
    default: break;
  }
}

}  // namespace pc
