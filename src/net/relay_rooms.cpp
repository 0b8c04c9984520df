/*
 * Sorts connections into games and passes frames between each host and its sides. A connection
 * enters through Open without a role; its first whole frame gives one. Later frames go from a side
 * to the host, wrapped with the side's number, or from the host to the side it names. A broken
 * rule goes through Drop and Forget, which may end the whole game, so a failed send can erase
 * entries of connections_ and games_. The frame handlers therefore return straight after Drop or
 * Forward and touch no reference again.
 */
#include "net/relay_rooms.h"

#include <algorithm>

#include <cstdio>

namespace net {

// Refills for the time passed, up to the burst, then takes all of `bytes` or nothing. At 65536 a
// second and a burst of 262144, a full bucket that gives 100000 holds 162144, and half a second
// later 194912. A refused take still keeps its refill.
bool TokenBucket::Take(std::size_t bytes, TimePoint now) {
  const double seconds = std::chrono::duration<double>(now - at_).count();
  at_ = now;
  tokens_ = std::min(burst_, tokens_ + std::max(0.0, seconds) * rate_);
  if (static_cast<double>(bytes) > tokens_) return false;
  tokens_ -= static_cast<double>(bytes);
  return true;
}

bool RelayRooms::Open(Id connection, std::string_view address, std::string_view path, TimePoint now) {
  if (!path.starts_with(kRelayPathPrefix) || !IsGameId(path.substr(kRelayPathPrefix.size()))) return false;
  if (connections_.size() >= bounds_.connections || FromAddress(address) >= bounds_.perAddress) return false;
  if (connections_.contains(connection)) return false;
  connections_.emplace(connection, Connection{std::string(address),
                                              std::string(path.substr(kRelayPathPrefix.size())),
                                              std::nullopt,
                                              0,
                                              now,
                                              TokenBucket(bounds_.bytesPerSecond, bounds_.burstBytes, now),
                                              {}});
  return true;
}

void RelayRooms::Received(Id connection, std::span<const uint8_t> piece, bool final, TimePoint now) {
  const auto it = connections_.find(connection);
  if (it == connections_.end()) return;
  Connection& c = it->second;
  if (!c.bucket.Take(piece.size(), now)) return Drop(connection, now, "sent more than its rate");
  if (c.partial.size() + piece.size() > bounds_.frameBytes) return Drop(connection, now, "sent a frame too big");
  c.partial.insert(c.partial.end(), piece.begin(), piece.end());
  if (!final) return;
  std::vector<uint8_t> frame;
  // Takes the bytes out of the connection, which Whole may erase, and leaves partial empty for the
  // next message.
  frame.swap(c.partial);
  Whole(connection, c, frame, now);
}

void RelayRooms::Whole(Id id, Connection& c, std::span<const uint8_t> frame, TimePoint now) {
  if (!c.role) {
    const auto role = DecodeRole(frame);
    if (!role) return Drop(id, now, "gave no role");
    return TakeRole(id, c, *role, now);
  }
  const auto game = games_.find(c.gameId);
  if (game == games_.end()) return Drop(id, now, "has no game");
  // A frame from any member puts off the idle end, even the host's Keep, which FromHost forwards
  // to nobody.
  game->second.heard = now;
  if (*c.role == RelayRole::Host) return FromHost(game->second, frame, now);
  if (frame.empty()) return Drop(id, now, "sent an empty frame");
  Forward(game->second, game->second.host, EncodeSideFrame(SideKind::Data, c.side, frame), now);
}

void RelayRooms::TakeRole(Id id, Connection& c, RelayRole role, TimePoint now) {
  const auto game = games_.find(c.gameId);
  if (role == RelayRole::Host) {
    if (game != games_.end()) return Drop(id, now, "came as a second host");
    if (games_.size() >= bounds_.games) return Drop(id, now, "found the relay full");
    c.role = role;
    games_.emplace(c.gameId, Game{id, {}, 1, now, now, 0});
    return;
  }
  if (game == games_.end()) return Drop(id, now, "came to no game");
  if (!HasRoom(game->second, role)) return Drop(id, now, "found its place taken");
  AddSide(id, c, game->second, role);
  game->second.heard = now;
  Forward(game->second, game->second.host, EncodeJoined(c.side, role), now);
}

// Numbers start at 1 and wrap after 255; 0 and numbers still in use are skipped. After 255, with
// side 1 still there, the newcomer gets 2. The loop needs a free number to exist, which the
// default bounds of one guest and four watchers ensure.
void RelayRooms::AddSide(Id id, Connection& c, Game& game, RelayRole role) {
  while (game.nextSide == 0 || game.sides.contains(game.nextSide)) ++game.nextSide;
  c.role = role;
  c.side = game.nextSide++;
  game.sides.emplace(c.side, id);
}

bool RelayRooms::HasRoom(const Game& game, RelayRole role) const {
  // at() relies on each id in game.sides also being in connections_: Forget and EndGame take both
  // away together.
  const auto count = std::count_if(game.sides.begin(), game.sides.end(),
                                   [&](const auto& side) { return connections_.at(side.second).role == role; });
  const std::size_t room = role == RelayRole::Guest ? 1 : bounds_.watchers;
  return static_cast<std::size_t>(count) < room;
}

void RelayRooms::FromHost(Game& game, std::span<const uint8_t> frame, TimePoint now) {
  const auto side = DecodeSideFrame(frame);
  if (!side || side->kind == SideKind::Joined) return Drop(game.host, now, "sent a frame not understood");
  const auto to = game.sides.find(side->side);
  if (side->kind == SideKind::Keep || to == game.sides.end()) return;  // a side that has just left
  // The host's Left closes that side, and Forget then sends the host a Left for it in return.
  if (side->kind == SideKind::Left) return Drop(to->second, now, "was let go");
  Forward(game, to->second, std::vector<uint8_t>(side->bytes.begin(), side->bytes.end()), now);
}

void RelayRooms::Forward(Game& game, Id to, std::vector<uint8_t> frame, TimePoint now) {
  // Counted before the send, so a refused frame is in the total; the Left notice in Forget goes
  // straight to wire_ and is not.
  game.bytes += frame.size();
  if (!wire_.Send(to, std::move(frame))) Drop(to, now, "did not read");
}

void RelayRooms::Closed(Id connection, TimePoint now) { Forget(connection, now, "left"); }

// Forgets before closing, so a Closed that comes back for the same id finds nothing and the host
// is not told twice.
void RelayRooms::Drop(Id id, TimePoint now, std::string_view why) {
  if (!connections_.contains(id)) return;
  Forget(id, now, why);
  wire_.Close(id);
}

void RelayRooms::Forget(Id id, TimePoint now, std::string_view why) {
  const auto it = connections_.find(id);
  if (it == connections_.end()) return;
  const Connection c = std::move(it->second);
  connections_.erase(it);
  const auto game = games_.find(c.gameId);
  if (!c.role || game == games_.end()) return;
  if (*c.role == RelayRole::Host) return EndGame(c.gameId, now, std::string("the host ") + std::string(why));
  game->second.sides.erase(c.side);
  const Id host = game->second.host;
  // A host that cannot take the notice is dropped too, which ends the game. The recursion stops
  // there, because EndGame sends no frames.
  if (!wire_.Send(host, EncodeSideFrame(SideKind::Left, c.side))) Drop(host, now, "did not read");
}

void RelayRooms::EndGame(std::string gameId, TimePoint now, std::string_view why) {
  const auto it = games_.find(gameId);
  if (it == games_.end()) return;
  const Game game = std::move(it->second);
  games_.erase(it);
  std::vector<Id> members{game.host};
  for (const auto& side : game.sides) members.push_back(side.second);
  for (const Id id : members) {
    // A host that was dropped or has left is out of connections_ by now, so it is not closed here:
    // Drop closes the first, and the second's socket is already gone.
    if (connections_.erase(id) != 0) wire_.Close(id);
  }
  const auto lasted = std::chrono::duration_cast<std::chrono::milliseconds>(now - game.started);
  if (log_) log_(GameEndLine(gameId, lasted, game.bytes, why));
}

void RelayRooms::Tick(TimePoint now) {
  // The ids are gathered first, since Drop and EndGame erase from the maps being walked.
  std::vector<Id> silent;
  for (const auto& [id, c] : connections_) {
    if (!c.role && now - c.opened > bounds_.roleWait) silent.push_back(id);
  }
  for (const Id id : silent) Drop(id, now, "gave no role");
  std::vector<std::string> quiet;
  for (const auto& [id, game] : games_) {
    if (now - game.heard > bounds_.idle) quiet.push_back(id);
  }
  const std::string why = "nothing came for " + std::to_string(bounds_.idle.count() / 1000) + " s";
  for (const std::string& id : quiet) EndGame(id, now, why);
}

// Ending the games takes their members along, so the second loop finds just the connections that
// never gave a role.
void RelayRooms::EndAll(TimePoint now, std::string_view why) {
  while (!games_.empty()) EndGame(games_.begin()->first, now, why);
  while (!connections_.empty()) Drop(connections_.begin()->first, now, why);
}

std::size_t RelayRooms::FromAddress(std::string_view address) const {
  return static_cast<std::size_t>(std::count_if(connections_.begin(), connections_.end(),
                                                [&](const auto& c) { return c.second.address == address; }));
}

std::string GameEndLine(std::string_view gameId, std::chrono::milliseconds lasted, uint64_t bytes,
                        std::string_view why) {
  // 3725000 ms is 3725 s and prints as 1:02:05; parts of a second are cut off.
  const long long seconds = lasted.count() / 1000;
  char duration[32];
  std::snprintf(duration, sizeof duration, "%lld:%02lld:%02lld", seconds / 3600, seconds / 60 % 60, seconds % 60);
  return "relay: game " + std::string(gameId.substr(0, 4)) + ".. ended after " + duration + ", " +
         std::to_string(bytes) + " bytes relayed: " + std::string(why);
}

}  // namespace net
