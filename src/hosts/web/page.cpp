/*
 * Bridges the C++ host to the page's JavaScript object. Each function in namespace web passes its
 * arguments to an EM_JS or EM_ASYNC_JS stub, which converts pointers and strings and calls the
 * matching page method. Pixels and gamepad numbers are shared through views of the program's
 * memory, while text is copied into JavaScript strings.
 */
#include "hosts/web/page.h"

#include <emscripten.h>

// Each call goes to the page's object Module.page (web/fudbal-page.js).
// clang-format off
EM_JS(void, fudbal_page_put_picture, (const uint8_t* rgba, int width, int height), {
  Module.page.putPicture(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height);
});
// The subarray is a view, not a copy: page code that needs the pixels after the call has to copy
// them.
EM_JS(void, fudbal_page_put_message, (int which, const uint8_t* rgba, int x, int y, int width, int height), {
  Module.page.putMessage(which, HEAPU8.subarray(rgba, rgba + width * height * 4), x, y, width, height);
});
EM_JS(void, fudbal_page_place_canvas, (int x, int y, int width, int height), {
  Module.page.placeCanvas(x, y, width, height);
});
// HEAPF32 counts in floats, so the byte address is divided by 4: 4096 becomes element 1024. The
// caller must provide room for 10 floats.
EM_JS(void, fudbal_page_read_gamepads, (float* state), {
  Module.page.readGamepads(HEAPF32.subarray(state >> 2, (state >> 2) + 10));
});
// The C++ caller is suspended until the promise resolves, which lets the browser handle its own
// events meanwhile.
EM_ASYNC_JS(void, fudbal_page_wait, (int ms), {
  await Module.page.wait(ms);
});
EM_JS(void, fudbal_page_ask_paint, (), {
  Module.page.askPaint();
});
EM_JS(void, fudbal_page_audio_runs, (int runs), {
  Module.page.audioRuns(runs !== 0);
});
EM_JS(void, fudbal_page_screen, (const char* name), {
  Module.page.screen(UTF8ToString(name));
});
EM_JS(void, fudbal_page_trace_line, (const char* line), {
  Module.page.traceLine(UTF8ToString(line));
});
EM_JS(void, fudbal_page_network_status, (const char* text), {
  Module.page.networkStatus(UTF8ToString(text));
});
EM_JS(void, fudbal_page_take_snapshot, (const char* name), {
  Module.page.takeSnapshot(UTF8ToString(name));
});
EM_JS(void, fudbal_page_finished, (int code), {
  Module.page.finished(code);
});
// clang-format on

namespace web {

void PagePutPicture(const uint8_t* rgba, int width, int height) { fudbal_page_put_picture(rgba, width, height); }
void PagePutMessage(int which, const uint8_t* rgba, int x, int y, int width, int height) {
  fudbal_page_put_message(which, rgba, x, y, width, height);
}
void PagePlaceCanvas(int x, int y, int width, int height) { fudbal_page_place_canvas(x, y, width, height); }
void PageReadGamepads(float* state) { fudbal_page_read_gamepads(state); }
void PageWait(int ms) { fudbal_page_wait(ms); }
void PageAskPaint() { fudbal_page_ask_paint(); }
void PageAudioRuns(bool runs) { fudbal_page_audio_runs(runs ? 1 : 0); }
// The pointer from c_str() need only last for the call, since UTF8ToString copies the text, up to
// its first zero byte.
void PageScreen(const std::string& name) { fudbal_page_screen(name.c_str()); }
void PageTraceLine(const std::string& line) { fudbal_page_trace_line(line.c_str()); }
void PageNetworkStatus(const std::string& text) { fudbal_page_network_status(text.c_str()); }
void PageTakeSnapshot(const std::string& name) { fudbal_page_take_snapshot(name.c_str()); }
void PageFinished(int code) { fudbal_page_finished(code); }

}  // namespace web
