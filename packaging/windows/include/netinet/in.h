// Windows keeps the sockets' addresses and byte-order calls in Winsock.
#pragma once
#include <winsock2.h>
#include <ws2tcpip.h>
