// The page's one WebSocket (a page plays one network game), shared by its
// link to the host that served it (make_link_web.cpp) and its socket to a
// relay (relay_socket_web.cpp). The socket lives on the JavaScript side;
// its messages wait there in a queue until the game takes them. A wait
// gives the browser the processor (Asyncify) until a message, the
// socket's end or the time given, whichever is first.
#pragma once

#include "net/net_side.h"

#include <emscripten/em_macros.h>

#include <cstdint>

namespace net {

// What fudbal_ws_state says.
enum SocketState { kConnecting = 0, kOpen = 1, kEnded = 2 };

}  // namespace net

extern "C" {
// Opens the socket at `url` with `protocol`, replacing the one before; a
// `role` other than 0 is its first frame (a relay's).
void fudbal_ws_open(const char* url, const char* protocol, int role) EM_IMPORT(fudbal_ws_open);
// Waits up to `ms` for a message or the socket's end.
void fudbal_ws_wait(int ms) EM_IMPORT(__asyncjs__fudbal_ws_wait);
// Gives the browser the processor for `ms`.
void fudbal_ws_pause(int ms) EM_IMPORT(__asyncjs__fudbal_ws_pause);
int fudbal_ws_state() EM_IMPORT(fudbal_ws_state);
// The size of the next message come in, or -1.
int fudbal_ws_next_size() EM_IMPORT(fudbal_ws_next_size);
// Takes the next message into `to` (fudbal_ws_next_size bytes).
void fudbal_ws_take(uint8_t* to) EM_IMPORT(fudbal_ws_take);
// Sends a binary message, when the socket is open.
void fudbal_ws_send(const uint8_t* bytes, int size) EM_IMPORT(fudbal_ws_send);
void fudbal_ws_close() EM_IMPORT(fudbal_ws_close);
// 1 on a secure page (https:), whose sockets are wss://.
int fudbal_ws_secure();
}
