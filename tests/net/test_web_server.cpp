// The web server's bounds, each broken on purpose against a server of its
// own with small bounds, in this process: what breaks one is closed, and
// what keeps to them goes through.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "net/net_fixture.h"
#include "net/web_server.h"
#include "net/ws_client.h"

namespace {

using net_test::WsClient;

// Walks the ports 28100 to 28199, starting from an offset taken from the process id so that test
// processes running side by side tend to begin apart: id 1234 gives 16042 % 100 = 42, so 28142 is
// tried first. The static counter carries on between calls, so the next fixture in this process
// starts after the port handed out last. Returns 0 when no port in the range could be had.
uint16_t FreeTcpPort() {
  static int next = static_cast<int>(getpid() * 13 % 100);
  for (int tries = 0; tries < 100; ++tries) {
    const uint16_t port = static_cast<uint16_t>(28100 + next++ % 100);
    // A connection that succeeds means that somebody already listens there, so the port is passed
    // over.
    const int fd = net_test::ConnectTcp(port);
    if (fd >= 0) {
      close(fd);
      continue;
    }
    if (net_test::ClaimPort(port)) return port;
  }
  return 0;
}

// What the server's thread tells, kept for the test's.
class Recorder : public net::WebSocketEndpoint {
 public:
  void Opened(uint64_t id, const std::string&, const std::string& path) override {
    std::lock_guard<std::mutex> lock(mutex_);
    // The id and the path are stored under one lock, so the same index in both lists means the
    // same connection.
    opened_.push_back(id);
    paths_.push_back(path);
  }
  void Received(uint64_t, std::vector<uint8_t> message) override {
    std::lock_guard<std::mutex> lock(mutex_);
    received_.push_back(std::move(message));
  }
  void Closed(uint64_t) override {}
  // The getters return copies made under the lock, so a test can index them while the server's
  // thread goes on adding.
  std::vector<uint64_t> Opened() {
    std::lock_guard<std::mutex> lock(mutex_);
    return opened_;
  }
  std::vector<std::string> Paths() {
    std::lock_guard<std::mutex> lock(mutex_);
    return paths_;
  }
  std::size_t Count() {
    std::lock_guard<std::mutex> lock(mutex_);
    return received_.size();
  }

 private:
  std::mutex mutex_;
  std::vector<uint64_t> opened_;
  std::vector<std::string> paths_;
  std::vector<std::vector<uint8_t>> received_;
};

net::WebBounds Small() {
  net::WebBounds b;
  b.connections = 8;
  b.perAddress = 3;
  b.firstMessageSeconds = 1;
  b.messagesPerSecond = 50;
  b.bytesPerSecond = 64u << 10;
  b.queuedBytes = 256u << 10;
  return b;
}

class SmallServer : public testing::Test {
 protected:
  void SetUp() override {
    port_ = FreeTcpPort();
    ASSERT_NE(port_, 0);
    std::string error;
    ASSERT_TRUE(server_.Start(port_, "127.0.0.1", error)) << error;
  }
  // Declared before the server, which holds its address: members are destroyed in reverse order,
  // so the recorder outlives the server.
  Recorder recorder_;
  net::WebServer server_{Small(), std::nullopt, {{"/play", "fudbal", &recorder_}, {"/relay/", "relay", &recorder_}}};
  uint16_t port_ = 0;
};

TEST_F(SmallServer, WhatKeepsToTheBoundsGoesThroughBothWays) {
  WsClient c;
  ASSERT_EQ(c.Open(port_), 101);
  // 20 messages of 100 bytes are 2000 bytes, under both the 50 messages and the 65536 bytes a
  // second.
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(c.SendBinary(std::vector<uint8_t>(100, static_cast<uint8_t>(i))));
  // The server takes messages in on its own thread, so the count is polled for up to about 2
  // seconds.
  for (int t = 0; t < 200 && recorder_.Count() < 20; ++t) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(recorder_.Count(), 20u);
  ASSERT_EQ(recorder_.Opened().size(), 1u);
  server_.Send(recorder_.Opened()[0], {1, 2, 3});
  EXPECT_EQ(c.Next(5000), (std::vector<uint8_t>{1, 2, 3}));
  server_.Close(recorder_.Opened()[0]);
  EXPECT_TRUE(c.ClosedWithin(5000));
  // A prefix endpoint takes any path below it, and is told which.
  WsClient relay;
  ASSERT_EQ(relay.Open(port_, "/relay/abc123", "relay"), 101);
  for (int t = 0; t < 200 && recorder_.Paths().size() < 2; ++t) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_EQ(recorder_.Paths().size(), 2u);
  EXPECT_EQ(recorder_.Paths()[1], "/relay/abc123");
  // Closing through Close is not expected to count here, unlike the closes for a broken bound in
  // the next test.
  EXPECT_EQ(server_.Tally().closed, 0u);
}

// One broken bound each: the connection is closed.
struct Breach {
  const char* name;
  // A plain function pointer is enough because the lambdas below capture nothing; what they need
  // comes in as arguments.
  void (*breach)(WsClient& c, net::WebServer& server, Recorder& recorder);
};

const Breach kBreaches[] = {
    {"tooManyMessagesASecond",
     [](WsClient& c, net::WebServer&, Recorder&) {
       for (int i = 0; i < 200 && c.IsOpen(); ++i) c.SendBinary({1});
     }},
    {"tooManyBytesASecond",
     [](WsClient& c, net::WebServer&, Recorder&) {
       // Ten messages stay under the 50 a second, so the message count cannot be what closes this
       // one.
       for (int i = 0; i < 10 && c.IsOpen(); ++i) c.SendBinary(std::vector<uint8_t>(net::kMaxWebMessage, 1));
     }},
    {"silentPastTheFirstMessagesTime", [](WsClient&, net::WebServer&, Recorder&) {}},
    {"aReaderThatDoesNotRead",
     [](WsClient& c, net::WebServer& server, Recorder& recorder) {
       // One message is sent first so that the one-second limit on the first message does not
       // close the connection instead.
       c.SendBinary({1});
       // Sent far more than the bound while it reads nothing.
       const uint64_t id = recorder.Opened().back();
       // 400 times 32 KiB is 12.5 MiB against a bound of 256 KiB. The excess has to be large
       // because the kernel's socket buffers take up a part before anything queues in the server.
       for (int i = 0; i < 400; ++i) server.Send(id, std::vector<uint8_t>(32u << 10, 2));
       std::this_thread::sleep_for(std::chrono::milliseconds(1000));
     }},
};

TEST_F(SmallServer, WhatBreaksABoundIsClosed) {
  for (const Breach& row : kBreaches) {
    SCOPED_TRACE(row.name);
    // The rows share one server and one recorder, so each compares with the counts from before it
    // and not with fixed numbers.
    const uint64_t before = server_.Tally().closed;
    const std::size_t opened = recorder_.Opened().size();
    WsClient c;
    ASSERT_EQ(c.Open(port_), 101);
    // The client can see the 101 before the recorder has been told, and a breach may look up the
    // newest id, so the connection must be recorded first.
    for (int t = 0; t < 500 && recorder_.Opened().size() == opened; ++t) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(recorder_.Opened().size(), opened + 1);
    row.breach(c, server_, recorder_);
    EXPECT_TRUE(c.ClosedWithin(10000));
    if (std::string(row.name) != "silentPastTheFirstMessagesTime") {
      EXPECT_GT(server_.Tally().closed, before);
    }
  }
}

TEST_F(SmallServer, ConnectionsFromOneAddressAreBounded) {
  std::vector<std::unique_ptr<WsClient>> clients;
  int upgraded = 0;
  for (int i = 0; i < 6; ++i) {
    // The clients are kept in the list because the destructor closes the socket, which would free
    // a place for the next attempt.
    clients.push_back(std::make_unique<WsClient>());
    if (clients.back()->Open(port_, "/play", "fudbal", 2000) == 101) ++upgraded;
  }
  EXPECT_EQ(upgraded, 3);
  EXPECT_GE(server_.Tally().refused, 3u);
  clients.clear();
  // Once they have gone, there is room again.
  for (int t = 0; t < 100; ++t) {
    WsClient again;
    if (again.Open(port_, "/play", "fudbal", 2000) == 101) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ADD_FAILURE() << "no room after the others left";
}

}  // namespace
