#include "ext_connection.h"

#include "channel_test_support.h"
#include "ext_data.h"
#include "ext_module_error.h"
#include "ext_module_log.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <future>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

using namespace ExtModule;
using ChannelTest::FileLog;
using ChannelTest::readFile;

namespace
{

constexpr unsigned int LONG_WAIT = 20000; // generous: the machine may be loaded

class ConnectionTest : public ::testing::Test
{
protected:
  ConnectionTest() : key(ChannelTest::uniqueName("ZUV-Module-Test")), server(key.c_str()), client(key.c_str()) {}

  void connectPair()
  {
    auto waiting = std::async(std::launch::async, [this] {
      ModuleError error;
      return server.waitForClient(LONG_WAIT, &error);
    });
    ModuleError error;
    ASSERT_TRUE(client.connectToServerEx(LONG_WAIT, OS::NOPID(), &error)) << error.getFullErrorText();
    ASSERT_TRUE(waiting.get());
  }

  std::string socketPath() const { return OS::getChannelDir(the_log_object) + key; }

  std::string key;
  Connection server;
  Connection client;
};

std::vector<unsigned char> readBytes(Connection& connection, unsigned int count)
{
  std::vector<unsigned char> bytes(count);
  ModuleError error;
  EXPECT_TRUE(connection.read(bytes.data(), count, LONG_WAIT, &error)) << error.getFullErrorText();
  return bytes;
}

} // namespace

TEST_F(ConnectionTest, ConnectWithoutServerFailsQuietly)
{
  FileLog file(1);
  Connection quiet(file.log, key.c_str());
  ModuleError error;
  EXPECT_FALSE(quiet.connectToServer(&error));
  EXPECT_EQ(error.getErrorCode(), 20);
  EXPECT_EQ(file.body(), "");
}

TEST_F(ConnectionTest, RetriesEvery50msUntilTheTimeout)
{
  FileLog file(1);
  Connection retrying(file.log, key.c_str());
  ModuleError error;
  const auto begin = std::chrono::steady_clock::now();
  EXPECT_FALSE(retrying.connectToServerEx(120, OS::NOPID(), &error));
  // Four attempts: three pauses of 50 ms lie between them.
  EXPECT_GE(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(150));
  EXPECT_EQ(error.getErrorCode(), 23);
  EXPECT_TRUE(file.contains("connection: connectToServer (" + socketPath() + "): timeout after 120 ms"));

  ModuleError once;
  EXPECT_FALSE(retrying.connectToServerEx(0, OS::NOPID(), &once));
  EXPECT_EQ(once.getErrorCode(), 23);
}

TEST_F(ConnectionTest, ServerProcessThatEndedStopsTheRetriesAtOnce)
{
  OS::PID ended;
  ASSERT_EQ(OS::spawnProcess("/bin/true", {"true"}, {}, &ended), 0);
  siginfo_t info{};
  ASSERT_EQ(::waitid(P_PIDFD, id_t(ended.handle), &info, WEXITED | WNOWAIT), 0);
  ModuleError error;
  const auto begin = std::chrono::steady_clock::now();
  EXPECT_FALSE(client.connectToServerEx(Connection::TIMEOUT_INFINITE, ended, &error));
  EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(5));
  EXPECT_EQ(error.getErrorCode(), 20);
  OS::closeProcess(&ended);
}

TEST_F(ConnectionTest, InfiniteRetryConnectsOnceTheServerWaits)
{
  auto connecting = std::async(std::launch::async, [this] {
    ModuleError error;
    return client.connectToServerEx(Connection::TIMEOUT_INFINITE, OS::NOPID(), &error);
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(120));
  ModuleError error;
  ASSERT_TRUE(server.waitForClient(LONG_WAIT, &error));
  EXPECT_TRUE(connecting.get());
  EXPECT_TRUE(server.isConnected());
  EXPECT_TRUE(client.isConnected());
}

TEST_F(ConnectionTest, FrameBytesOnTheWire)
{
  connectPair();
  Data payload;
  payload.addUInt(2);
  ModuleError error;
  ASSERT_TRUE(client.sendData('F', 7, payload, LONG_WAIT, &error));
  EXPECT_EQ(readBytes(server, 17), (std::vector<unsigned char>{0x46, 7, 0, 0, 0, 8, 0, 0, 0, 8, 0, 0, 0, 2, 0, 0, 0}));

  ASSERT_TRUE(client.sendData('Q', 0, Data(), LONG_WAIT, &error));
  EXPECT_EQ(readBytes(server, 9), (std::vector<unsigned char>{'Q', 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(ConnectionTest, FramesRoundTripIncludingEmptyAndLargePayloads)
{
  connectPair();
  Data big;
  std::vector<double> values(1 << 20);
  for (size_t i = 0; i < values.size(); ++i)
    values[i] = double(i) * 0.5;
  big.addDoubleVector(values);
  auto sending = std::async(std::launch::async, [&] {
    ModuleError error;
    return client.sendData('E', -3, Data(), LONG_WAIT, &error) && client.sendData('O', 0, big, LONG_WAIT, &error);
  });
  char type = 0;
  int id = 0;
  Data received;
  received.addInt(99); // replaced by the frame
  ModuleError error;
  ASSERT_TRUE(server.receiveData(&type, &id, &received, LONG_WAIT, &error));
  EXPECT_EQ(type, 'E');
  EXPECT_EQ(id, -3);
  EXPECT_EQ(received.getSize(), 0u);

  Data large;
  ASSERT_TRUE(server.receiveData(&type, &id, &large, LONG_WAIT, &error));
  ASSERT_TRUE(sending.get());
  std::vector<double> back;
  large.getDoubleVector(&back);
  EXPECT_EQ(back, values);
}

TEST_F(ConnectionTest, OversizedFrameIsRefusedWithoutAllocating)
{
  connectPair();
  server.setMaxFrameSize(1000);
  const unsigned char header[9] = {'O', 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
  ModuleError error;
  ASSERT_TRUE(client.write(header, 9, LONG_WAIT, &error));
  char type = 0;
  int id = 0;
  Data data;
  EXPECT_FALSE(server.receiveData(&type, &id, &data, LONG_WAIT, &error));
  EXPECT_EQ(error.getErrorCode(), 2);
  EXPECT_FALSE(server.isConnected());
}

TEST_F(ConnectionTest, ShortPayloadTimesOutOrEndsWithClosedConnection)
{
  FileLog file(1);
  Connection watched(file.log, key.c_str());
  auto waiting = std::async(std::launch::async, [&] {
    ModuleError error;
    return watched.waitForClient(LONG_WAIT, &error);
  });
  ModuleError error;
  ASSERT_TRUE(client.connectToServerEx(LONG_WAIT, OS::NOPID(), &error));
  ASSERT_TRUE(waiting.get());

  // The header announces 100 bytes; only 10 arrive.
  const unsigned char frame[19] = {'O', 0, 0, 0, 0, 100, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  ASSERT_TRUE(client.write(frame, sizeof frame, LONG_WAIT, &error));
  char type = 0;
  int id = 0;
  Data data;
  EXPECT_FALSE(watched.receiveData(&type, &id, &data, 200, &error));
  EXPECT_EQ(error.getErrorCode(), 23);
  EXPECT_TRUE(file.contains("connection: io: timeout"));
  EXPECT_FALSE(watched.isConnected());
  ModuleError next;
  char byte;
  EXPECT_FALSE(watched.read(&byte, 1, 200, &next));
  EXPECT_EQ(next.getErrorCode(), 20);
  EXPECT_TRUE(file.contains("connection: read: no connection"));
}

TEST_F(ConnectionTest, PeerClosingMidFrameIsClosedNotData)
{
  connectPair();
  const unsigned char frame[12] = {'O', 0, 0, 0, 0, 100, 0, 0, 0, 1, 2, 3};
  ModuleError error;
  ASSERT_TRUE(client.write(frame, sizeof frame, LONG_WAIT, &error));
  client.closeConnection();
  char type = 0;
  int id = 0;
  Data data;
  EXPECT_FALSE(server.receiveData(&type, &id, &data, LONG_WAIT, &error));
  EXPECT_EQ(error.getErrorCode(), 22);
  EXPECT_FALSE(server.isConnected());
}

TEST_F(ConnectionTest, InterruptEndsABlockedReadAndLaterTransfers)
{
  connectPair();
  // While the flag is set, even a write that completes at once fails.
  ModuleError error;
  ASSERT_TRUE(client.interruptWaiting(&error));
  EXPECT_FALSE(client.write("x", 1, LONG_WAIT, &error));
  EXPECT_EQ(error.getErrorCode(), 24);
  EXPECT_FALSE(client.isConnected());
  client.clearInterruptFlag();
  server.closeConnection();
  connectPair();

  auto reading = std::async(std::launch::async, [this] {
    char byte;
    ModuleError error;
    const bool read = server.read(&byte, 1, Connection::TIMEOUT_INFINITE, &error);
    return std::make_pair(read, error.getErrorCode());
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50)); // raised before or during the read: same result
  ASSERT_TRUE(server.interruptWaiting(&error));
  const auto [read, code] = reading.get();
  EXPECT_FALSE(read);
  EXPECT_EQ(code, 24);
  EXPECT_FALSE(server.isConnected());

  // Once cleared, the ends can be connected and used again.
  server.clearInterruptFlag();
  client.closeConnection();
  connectPair();
  ASSERT_TRUE(client.write("y", 1, LONG_WAIT, &error));
  EXPECT_EQ(readBytes(server, 1)[0], 'y');
}

TEST_F(ConnectionTest, InterruptEndsWaitingForClient)
{
  auto waiting = std::async(std::launch::async, [this] {
    ModuleError error;
    server.waitForClient(Connection::TIMEOUT_INFINITE, &error);
    return error.getErrorCode();
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ModuleError error;
  ASSERT_TRUE(server.interruptWaiting(&error));
  EXPECT_EQ(waiting.get(), 24);
  EXPECT_FALSE(server.isConnected());
}

namespace
{

class Collector : public ConnectionDataListener
{
public:
  explicit Collector(size_t announceAfter = 0) : announceAfter(announceAfter) {}
  bool onNewData(Connection*, const char* data, unsigned int size, ModuleError*) override
  {
    records.emplace_back(data, size);
    if (records.size() == announceAfter)
      arrived.set_value();
    return true;
  }
  size_t announceAfter;
  std::promise<void> arrived;
  std::vector<std::string> records;
};

} // namespace

TEST_F(ConnectionTest, ProcessInputHandsOverCompleteRecordsOnly)
{
  connectPair();
  ModuleError error;
  ASSERT_TRUE(client.write("ab", 2, LONG_WAIT, &error));
  // Record size 1 (no initial buffer): one call per byte. Then the interrupt
  // ends the loop; the connection stays.
  Collector bytes(2);
  auto arrived = bytes.arrived.get_future();
  auto bytewise = std::async(std::launch::async, [&] {
    ModuleError error;
    const bool result = server.processInput(&bytes, &error);
    return std::make_tuple(result, error.getErrorCode(), bytes.records);
  });
  ASSERT_EQ(arrived.wait_for(std::chrono::milliseconds(LONG_WAIT)), std::future_status::ready);
  ASSERT_TRUE(server.interruptWaiting(&error));
  auto [result, code, records] = bytewise.get();
  EXPECT_FALSE(result);
  EXPECT_EQ(code, 24);
  EXPECT_EQ(records, (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(server.isConnected());
  server.clearInterruptFlag();

  // Records of 8 bytes; a peer that closes after half a record gives no partial one.
  server.setInitialBufferSize(8);
  ASSERT_TRUE(client.write("12345678abcdefghXYZ", 19, LONG_WAIT, &error));
  client.closeConnection();
  Collector collector;
  ModuleError closed;
  EXPECT_FALSE(server.processInput(&collector, &closed));
  EXPECT_EQ(closed.getErrorCode(), 22);
  EXPECT_EQ(collector.records, (std::vector<std::string>{"12345678", "abcdefgh"}));
}

TEST_F(ConnectionTest, WaitForClientTimesOutAndCanWaitAgain)
{
  ModuleError error;
  EXPECT_FALSE(server.waitForClient(100, &error));
  EXPECT_EQ(error.getErrorCode(), 23);
  EXPECT_FALSE(OS::existsFile(socketPath().c_str()));
  connectPair();
}

TEST_F(ConnectionTest, SecondClientFindsTheSingleInstanceTaken)
{
  connectPair();
  Connection second(key.c_str());
  ModuleError error;
  EXPECT_FALSE(second.connectToServerEx(100, OS::NOPID(), &error));
  EXPECT_EQ(error.getErrorCode(), 23);

  ModuleError exists;
  EXPECT_FALSE(server.waitForClient(100, &exists));
  EXPECT_EQ(exists.getErrorCode(), 20);
  EXPECT_FALSE(client.connectToServer(&exists));
  EXPECT_EQ(exists.getErrorCode(), 20);
}

TEST_F(ConnectionTest, SetKeyDisconnectsAndThePeerSeesTheClose)
{
  connectPair();
  server.setKey((key + "-other").c_str());
  EXPECT_FALSE(server.isConnected());
  EXPECT_EQ(server.getKey(), key + "-other");
  char byte;
  ModuleError error;
  EXPECT_FALSE(client.read(&byte, 1, LONG_WAIT, &error));
  EXPECT_EQ(error.getErrorCode(), 22);
}

TEST_F(ConnectionTest, CloseOnUnconnectedLogsNothing)
{
  FileLog file(3);
  Connection idle(file.log, key.c_str());
  idle.closeConnection();
  EXPECT_EQ(file.body(), "");
}

TEST_F(ConnectionTest, StaleSocketFileIsReplacedAndALiveListenerIsNot)
{
  // A socket file that nobody listens on any more.
  const std::string path = socketPath();
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, path.c_str());
  const int stale = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_EQ(::bind(stale, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ::close(stale);
  connectPair();
  server.closeConnection();
  client.closeConnection();

  // A live listener keeps its key.
  const int live = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_EQ(::bind(live, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(live, 1), 0);
  ModuleError error;
  EXPECT_FALSE(server.waitForClient(100, &error));
  EXPECT_EQ(error.getErrorCode(), 21);
  ::close(live);
  ::unlink(path.c_str());
}

TEST_F(ConnectionTest, PeersOfTheWrongProcessAreRefused)
{
  // The server expects a client process that is not us: our connection is turned away.
  server.setPeerPID(1);
  auto waiting = std::async(std::launch::async, [this] {
    ModuleError error;
    server.waitForClient(500, &error);
    return error.getErrorCode();
  });
  ModuleError error;
  ASSERT_TRUE(client.connectToServerEx(LONG_WAIT, OS::NOPID(), &error));
  EXPECT_EQ(waiting.get(), 23);
  char byte;
  EXPECT_FALSE(client.read(&byte, 1, LONG_WAIT, &error));
  EXPECT_EQ(error.getErrorCode(), 22);

  // A client that expects another server process refuses the one it reached.
  OS::PID other;
  ASSERT_EQ(OS::spawnProcess("/bin/sleep", {"sleep", "30"}, {}, &other), 0);
  Connection listener(key.c_str());
  auto accepting = std::async(std::launch::async, [&] {
    ModuleError error;
    return listener.waitForClient(2000, &error);
  });
  Connection picky(key.c_str());
  ModuleError refused;
  EXPECT_FALSE(picky.connectToServerEx(LONG_WAIT, other, &refused));
  EXPECT_EQ(refused.getErrorCode(), 21);
  accepting.get();
  OS::killProcess(other);
  OS::closeProcess(&other);
}

TEST_F(ConnectionTest, OverlongKeyIsRefused)
{
  Connection overlong(std::string(200, 'k').c_str());
  ModuleError error;
  EXPECT_FALSE(overlong.waitForClient(100, &error));
  EXPECT_EQ(error.getErrorCode(), 21);
  EXPECT_FALSE(overlong.connectToServer(&error));
  EXPECT_EQ(error.getErrorCode(), 21);
}

TEST(ConnectionMutexTest, LockForwardsToTheMutex)
{
  class CountingMutex : public AbstractMutex
  {
  public:
    explicit CountingMutex(int* count) : count(count) {}
    void lock() override { ++*count; }
    void unlock() override { --*count; }
    bool tryLock() override { return false; }
    int* count;
  };
  int count = 0;
  Connection locked(new CountingMutex(&count));
  locked.lock();
  EXPECT_EQ(count, 1);
  locked.unlock();
  EXPECT_EQ(count, 0);
  EXPECT_FALSE(locked.tryLock());
  Connection unlocked;
  EXPECT_TRUE(unlocked.tryLock());
}
