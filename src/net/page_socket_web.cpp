#include "net/page_socket.h"

#include <emscripten.h>

// The one socket of the page's game, Module.fudbalSocket: its state (0
// connecting, 1 open, 2 ended), the messages come, and `wake`, the wait in
// progress. A text message or one over 64 KiB is no message of the game's:
// the socket is closed.
// clang-format off
EM_JS(void, fudbal_ws_open, (const char* url, const char* protocol, int role), {
  var s = { queue: [], state: 0, wake: null, ws: null };
  Module.fudbalSocket = s;
  var wake = function() {
    var w = s.wake;
    s.wake = null;
    if (w) w();
  };
  if (typeof WebSocket === 'undefined') {
    s.state = 2;
    return;
  }
  try {
    s.ws = new WebSocket(UTF8ToString(url), UTF8ToString(protocol));
  } catch (e) {
    s.state = 2;
    return;
  }
  s.ws.binaryType = 'arraybuffer';
  s.ws.onopen = function() {
    if (role) s.ws.send(new Uint8Array([role]));
    s.state = 1;
    wake();
  };
  s.ws.onmessage = function(e) {
    if (typeof e.data === 'string' || e.data.byteLength > 65536) {
      s.ws.close(4003);
      return;
    }
    s.queue.push(new Uint8Array(e.data));
    wake();
  };
  s.ws.onclose = function() { s.state = 2; wake(); };
});
EM_ASYNC_JS(void, fudbal_ws_wait, (int ms), {
  var s = Module.fudbalSocket;
  if (!s || s.queue.length > 0 || s.state === 2 || ms <= 0) return;
  await new Promise(function(resolve) {
    var timer = setTimeout(function() { s.wake = null; resolve(); }, ms);
    s.wake = function() { clearTimeout(timer); resolve(); };
  });
});
EM_ASYNC_JS(void, fudbal_ws_pause, (int ms), {
  await new Promise(function(resolve) { setTimeout(resolve, ms); });
});
EM_JS(int, fudbal_ws_state, (), {
  var s = Module.fudbalSocket;
  return s ? s.state : 2;
});
EM_JS(int, fudbal_ws_next_size, (), {
  var s = Module.fudbalSocket;
  return s && s.queue.length > 0 ? s.queue[0].length : -1;
});
EM_JS(void, fudbal_ws_take, (uint8_t* to), {
  HEAPU8.set(Module.fudbalSocket.queue.shift(), to);
});
EM_JS(void, fudbal_ws_send, (const uint8_t* bytes, int size), {
  var s = Module.fudbalSocket;
  if (s && s.state === 1) s.ws.send(HEAPU8.slice(bytes, bytes + size));
});
EM_JS(void, fudbal_ws_close, (), {
  var s = Module.fudbalSocket;
  if (s && s.ws && s.state !== 2) s.ws.close(1000);
});
// clang-format on

// Defined here rather than imported, so that a program that uses the
// socket links this file, and with it the functions above.
// clang-format off
int fudbal_ws_secure() {
  return EM_ASM_INT({ return typeof location !== 'undefined' && location.protocol === 'https:' ? 1 : 0; });
}
// clang-format on
