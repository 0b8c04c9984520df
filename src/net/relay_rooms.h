// The relay's bookkeeping, apart from its sockets (relay.h): which
// connection belongs to which game in which role, what goes where, and the
// bounds that keep one relay serving many strangers. It is told what the
// sockets did (a connection opened, a piece of a message came, one closed,
// time passed) and answers through RelayWire (send, close): so that the
// whole of it is tested and fuzzed without a socket.
//
// A game is made by its host's role frame and ends when its host leaves,
// breaks a bound, or nobody of it has said anything for a while; one line
// of log tells each game's end. Guests and watchers come only to a game
// that has its host; a game has one guest at a time and a few watchers.
#pragma once

#include "net/net_side.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "net/relay_wire.h"

namespace net {

struct RelayBounds {
  std::size_t games = 256;
  std::size_t connections = 1024;
  std::size_t perAddress = 16;
  std::size_t watchers = 4;
  std::size_t frameBytes = kRelayMaxFrame;
  // Each connection's token bucket: a match needs a few KB a second each
  // way, a host with its watchers a few times that; the burst takes the
  // largest message and a catching up after a blackout.
  double bytesPerSecond = 64 << 10;
  double burstBytes = 256 << 10;
  std::chrono::milliseconds roleWait{5000};  // from the upgrade to the role frame
  std::chrono::milliseconds idle{120000};    // a game with no frame from anyone
};

// What the relay's sockets do for it.
class RelayWire {
 public:
  using Id = uint64_t;
  virtual ~RelayWire() = default;
  // Queues one message; false when the connection has too much unsent
  // (a side that does not read), and the rooms close it.
  virtual bool Send(Id to, std::vector<uint8_t> frame) = 0;
  // Closes the connection; the rooms have forgotten it already.
  virtual void Close(Id connection) = 0;
};

class TokenBucket {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;
  TokenBucket(double perSecond, double burst, TimePoint now)
      : rate_(perSecond), burst_(burst), tokens_(burst), at_(now) {}
  // Takes `bytes`; false when the bucket has not that many.
  bool Take(std::size_t bytes, TimePoint now);

 private:
  double rate_, burst_, tokens_;
  TimePoint at_;
};

class RelayRooms {
 public:
  using Id = RelayWire::Id;
  using TimePoint = std::chrono::steady_clock::time_point;

  RelayRooms(const RelayBounds& bounds, RelayWire& wire, std::function<void(const std::string&)> log)
      : bounds_(bounds), wire_(wire), log_(std::move(log)) {}

  // A WebSocket upgrade of `path` from `address`: false when it is not a
  // game's path or the connections are at their bound (the socket refuses
  // it; nothing is kept).
  bool Open(Id connection, std::string_view address, std::string_view path, TimePoint now);
  // A piece of a message, the last one `final`.
  void Received(Id connection, std::span<const uint8_t> piece, bool final, TimePoint now);
  // The socket closed (a connection the rooms closed themselves is forgotten already).
  void Closed(Id connection, TimePoint now);
  // The waits: role frames not given, games gone quiet.
  void Tick(TimePoint now);
  // Every game ends (the relay stops).
  void EndAll(TimePoint now, std::string_view why);

  std::size_t Games() const { return games_.size(); }
  std::size_t Connections() const { return connections_.size(); }

 private:
  struct Connection {
    std::string address;
    std::string gameId;
    std::optional<RelayRole> role;
    uint8_t side = 0;
    TimePoint opened;
    TokenBucket bucket;
    std::vector<uint8_t> partial;
  };
  struct Game {
    Id host = 0;
    std::map<uint8_t, Id> sides;
    uint8_t nextSide = 1;
    TimePoint started, heard;
    uint64_t bytes = 0;
  };

  void Whole(Id id, Connection& c, std::span<const uint8_t> frame, TimePoint now);
  void TakeRole(Id id, Connection& c, RelayRole role, TimePoint now);
  void AddSide(Id id, Connection& c, Game& game, RelayRole role);
  bool HasRoom(const Game& game, RelayRole role) const;
  void FromHost(Game& game, std::span<const uint8_t> frame, TimePoint now);
  void Forward(Game& game, Id to, std::vector<uint8_t> frame, TimePoint now);
  // Forgets a connection and closes it; a host's game ends with it, a
  // side's host is told.
  void Drop(Id id, TimePoint now, std::string_view why);
  void Forget(Id id, TimePoint now, std::string_view why);
  void EndGame(std::string gameId, TimePoint now, std::string_view why);  // a copy: the game holds its id
  std::size_t FromAddress(std::string_view address) const;

  RelayBounds bounds_;
  RelayWire& wire_;
  std::function<void(const std::string&)> log_;
  std::map<Id, Connection> connections_;
  std::map<std::string, Game, std::less<>> games_;
};

// The log line of a game's end: its id shortened, how long, how many bytes
// went through, why it ended.
std::string GameEndLine(std::string_view gameId, std::chrono::milliseconds lasted, uint64_t bytes,
                        std::string_view why);

}  // namespace net
