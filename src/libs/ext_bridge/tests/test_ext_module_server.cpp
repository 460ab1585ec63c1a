#include "ext_module_server.h"

#include "channel_test_support.h"
#include "ext_connection.h"
#include "ext_data.h"
#include "ext_module_error.h"
#include "ext_module_protocol.h"
#include "ext_shared_memory.h"

#include <gtest/gtest.h>

#include <future>
#include <new>

using namespace ExtModule;

namespace
{

constexpr unsigned int LONG_WAIT = 20000;
constexpr unsigned int PROTOCOL = 5;

struct Reply
{
  char type = 0;
  int id = 0;
  Data payload;
};

// A server of this process, run on a thread, and a client end that speaks the
// protocol by hand.
class ModuleServerTest : public ::testing::Test
{
protected:
  ModuleServerTest()
      : name(ChannelTest::uniqueName("Srv")),
        pid(StringTools::number(OS::getPID())),
        server(name.c_str(), PROTOCOL, pid.c_str()),
        client(Protocol::connectionKey(name, pid, Protocol::CONNECTION_SUFFIX).c_str())
  {
    server.registerFunction(1, [](Data& request, Data* reply) { reply->addInt(request.getInt() * 2); });
    server.registerFunction(2, [](Data&, Data*) { throw UserException(7, "no model"); });
    server.registerFunction(3, [](Data& request, Data* reply) {
      unsigned char byte = 0;
      if (!ModuleServer::getInstance()->readFromSharedMemory(&byte, 1, request.getUInt()))
        throw ModuleException("outside");
      reply->addByte(byte);
    });
    server.registerFunction(4, [](Data&, Data*) { throw std::bad_alloc(); });
  }
  ~ModuleServerTest() override { OS::unlink(Protocol::logFileName(server.getConnectionKey(""), "-S.log").c_str()); }

  void startAndConnect()
  {
    result = std::async(std::launch::async, [this] {
      ModuleError error;
      const bool ended = server.exec(&error);
      return std::make_pair(ended, error);
    });
    ModuleError error;
    ASSERT_TRUE(client.connectToServerEx(LONG_WAIT, OS::NOPID(), &error)) << error.getFullErrorText();
  }

  Protocol::Handshake handshake() const
  {
    Protocol::Handshake record;
    record.versionText = "6.2.0-6";
    record.internalVersion = Connection::INTERNAL_PROTOCOL_VERSION;
    record.moduleName = name;
    record.protocolVersion = PROTOCOL;
    record.clientPid = OS::getPID();
    return record;
  }

  Reply exchange(char type, int id, const Data& request)
  {
    ModuleError error;
    EXPECT_TRUE(client.sendData(type, id, request, LONG_WAIT, &error)) << error.getFullErrorText();
    Reply reply;
    EXPECT_TRUE(client.receiveData(&reply.type, &reply.id, &reply.payload, LONG_WAIT, &error))
        << error.getFullErrorText();
    return reply;
  }

  Reply sendHandshake(const Protocol::Handshake& record)
  {
    Data data;
    record.write(&data);
    return exchange(Protocol::MESSAGE_OK, 0, data);
  }

  std::pair<bool, ModuleError> finish() { return result.get(); }

  void expectClosedByServer()
  {
    char byte;
    ModuleError error;
    EXPECT_FALSE(client.read(&byte, 1, LONG_WAIT, &error));
    EXPECT_EQ(error.getErrorCode(), 22);
  }

  std::string name;
  std::string pid;
  ModuleServer server;
  Connection client;
  std::future<std::pair<bool, ModuleError>> result;
};

} // namespace

TEST_F(ModuleServerTest, ServesCallsUntilQuit)
{
  startAndConnect();
  const Reply accepted = sendHandshake(handshake());
  EXPECT_EQ(accepted.type, 'O');
  EXPECT_EQ(accepted.id, 0);
  EXPECT_EQ(accepted.payload.getSize(), 0u);
  EXPECT_EQ(server.getSharedMemoryDataPointer(), nullptr);

  Data request;
  request.addInt(21);
  Reply reply = exchange(Protocol::MESSAGE_FUNCTION, 1, request);
  EXPECT_EQ(reply.type, 'O');
  EXPECT_EQ(reply.payload.getInt(), 42);

  const Reply quit = exchange(Protocol::MESSAGE_QUIT, 0, Data());
  EXPECT_EQ(quit.type, 'O');
  EXPECT_EQ(quit.payload.getSize(), 0u);
  client.closeConnection();
  const auto [ended, error] = finish();
  EXPECT_TRUE(ended);
  EXPECT_FALSE(server.isActive());
}

TEST_F(ModuleServerTest, QuitEndsWellEvenWhenTheClientSendsInsteadOfClosing)
{
  startAndConnect();
  sendHandshake(handshake());
  exchange(Protocol::MESSAGE_QUIT, 0, Data());
  ModuleError error;
  ASSERT_TRUE(client.sendData(Protocol::MESSAGE_FUNCTION, 1, Data(), LONG_WAIT, &error));
  EXPECT_TRUE(finish().first);
}

TEST_F(ModuleServerTest, HandshakeChecksAnswerWithTheirCodes)
{
  struct Case
  {
    const char* name;
    std::function<void(Protocol::Handshake*)> change;
    int code;
  };
  const Case cases[] = {
      {"internal version 3", [](Protocol::Handshake* r) { r->internalVersion = 3; }, 34},
      {"other module name", [](Protocol::Handshake* r) { r->moduleName += "x"; }, 31},
      {"other protocol version", [](Protocol::Handshake* r) { r->protocolVersion = PROTOCOL + 1; }, 34},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    startAndConnect();
    Protocol::Handshake record = handshake();
    c.change(&record);
    const Reply refused = sendHandshake(record);
    EXPECT_EQ(refused.type, 'E');
    EXPECT_EQ(refused.id, c.code);
    EXPECT_EQ(refused.payload.getSize(), 0u);
    const auto [ended, error] = finish();
    EXPECT_FALSE(ended);
    EXPECT_EQ(error.getErrorCode(), c.code);
    client.closeConnection();
  }
}

TEST_F(ModuleServerTest, ShortRecordIsADataErrorAndOtherMessagesABadSignal)
{
  startAndConnect();
  Data shortRecord;
  shortRecord.addString("6.2.0-6");
  shortRecord.addUInt(2);
  const Reply refused = exchange(Protocol::MESSAGE_OK, 0, shortRecord);
  EXPECT_EQ(refused.type, 'E');
  EXPECT_EQ(refused.id, 10);
  EXPECT_EQ(finish().second.getErrorCode(), 10);
  client.closeConnection();

  startAndConnect();
  const Reply bad = exchange(Protocol::MESSAGE_FUNCTION, 1, Data());
  EXPECT_EQ(bad.type, 'E');
  EXPECT_EQ(bad.id, 33);
  EXPECT_EQ(finish().second.getErrorCode(), 33);
}

TEST_F(ModuleServerTest, UnknownFunctionIsRefusedAndEndsTheConnection)
{
  startAndConnect();
  sendHandshake(handshake());
  const Reply refused = exchange(Protocol::MESSAGE_FUNCTION, 99, Data());
  EXPECT_EQ(refused.type, 'E');
  EXPECT_EQ(refused.id, 33);
  expectClosedByServer();
  const auto [ended, error] = finish();
  EXPECT_FALSE(ended);
  EXPECT_EQ(error.getErrorCode(), 33);
}

TEST_F(ModuleServerTest, UserExceptionTravelsWithCodeAndText)
{
  startAndConnect();
  sendHandshake(handshake());
  Reply refused = exchange(Protocol::MESSAGE_FUNCTION, 2, Data());
  EXPECT_EQ(refused.type, 'E');
  EXPECT_EQ(refused.id, 3);
  EXPECT_EQ(refused.payload.getInt(), 7);
  EXPECT_EQ(refused.payload.getString(), "no model");
  expectClosedByServer();
  const auto [ended, error] = finish();
  EXPECT_FALSE(ended);
  EXPECT_EQ(error.getFullErrorText(), "3 (user exception 7 (no model))");
}

TEST_F(ModuleServerTest, OtherExceptionsGiveTheirCodes)
{
  startAndConnect();
  sendHandshake(handshake());
  const Reply dataError = exchange(Protocol::MESSAGE_FUNCTION, 1, Data()); // reads an int that is not there
  EXPECT_EQ(dataError.type, 'E');
  EXPECT_EQ(dataError.id, 10);
  EXPECT_EQ(dataError.payload.getSize(), 0u);
  EXPECT_EQ(finish().second.getErrorCode(), 10);
  client.closeConnection();

  startAndConnect();
  sendHandshake(handshake());
  Data offset;
  offset.addUInt(0);
  const Reply plain = exchange(Protocol::MESSAGE_FUNCTION, 3, offset); // no block attached
  EXPECT_EQ(plain.id, 1);
  EXPECT_EQ(finish().second.getErrorCode(), 1);
}

TEST_F(ModuleServerTest, MemoryRunningOutInAFunctionIsReported)
{
  startAndConnect();
  sendHandshake(handshake());
  const Reply refused = exchange(Protocol::MESSAGE_FUNCTION, 4, Data());
  EXPECT_EQ(refused.type, 'E');
  EXPECT_EQ(refused.id, 2);
  EXPECT_EQ(finish().second.getErrorCode(), 2);
}

TEST_F(ModuleServerTest, AttachesToTheClientsBlock)
{
  const std::string key = Protocol::sharedMemoryKey(name, OS::getPID(), Protocol::SHARED_MEMORY_SUFFIX);
  SharedMemory block(key.c_str(), 256);
  ASSERT_TRUE(block.create());
  const unsigned char marker = 0x5A;
  ASSERT_TRUE(block.write(&marker, 1, 200));

  startAndConnect();
  Protocol::Handshake record = handshake();
  record.sharedMemorySize = 256;
  EXPECT_EQ(sendHandshake(record).type, 'O');
  EXPECT_NE(server.getSharedMemoryDataPointer(), nullptr);
  Data offset;
  offset.addUInt(200);
  EXPECT_EQ(exchange(Protocol::MESSAGE_FUNCTION, 3, offset).payload.getByte(), marker);
  exchange(Protocol::MESSAGE_QUIT, 0, Data());
  client.closeConnection();
  EXPECT_TRUE(finish().first);
  EXPECT_EQ(server.getSharedMemoryDataPointer(), nullptr);
}

TEST_F(ModuleServerTest, MissingOrTooSmallBlockIsASharedMemoryError)
{
  startAndConnect();
  Protocol::Handshake record = handshake();
  record.sharedMemorySize = 4096;
  const Reply refused = sendHandshake(record);
  EXPECT_EQ(refused.type, 'E');
  EXPECT_EQ(refused.id, 32);
  EXPECT_EQ(finish().second.getErrorCode(), 32);
  client.closeConnection();

  const std::string key = Protocol::sharedMemoryKey(name, OS::getPID(), Protocol::SHARED_MEMORY_SUFFIX);
  SharedMemory small(key.c_str(), 16);
  ASSERT_TRUE(small.create());
  startAndConnect();
  EXPECT_EQ(sendHandshake(record).id, 32);
  EXPECT_EQ(finish().second.getErrorCode(), 32);
}

TEST_F(ModuleServerTest, GivesUpWaitingForTheClient)
{
  server.setWaitConnectionOpenTimeout(100);
  ModuleError error;
  EXPECT_FALSE(server.exec(&error));
  EXPECT_EQ(error.getErrorCode(), 23);
}

TEST_F(ModuleServerTest, NamesAndDefaults)
{
  EXPECT_EQ(server.getConnectionKey("-LINK1"), "ZUV-Module-" + name + "-" + pid + "-LINK1");
  EXPECT_EQ(server.getSharedMemoryKey(77, "-SHMEM"), "ZUV-Module-" + name + "-77-SHMEM");
  EXPECT_FALSE(server.inDebugMode());
  EXPECT_EQ(server.getWaitConnectionOpenTimeout(), 60000u);
  EXPECT_EQ(server.getConnectionTimeout(), 3000u);
  EXPECT_EQ(ModuleServer::getInstance(), &server);
  EXPECT_TRUE(OS::existsFile(Protocol::logFileName(server.getConnectionKey(""), "-S.log").c_str()));
}

TEST(ModuleServerBaseTest, StartedByHandUsesNamesWithoutNumber)
{
  const ModuleServerBase base("Conv", 1, nullptr);
  EXPECT_TRUE(base.inDebugMode());
  EXPECT_EQ(base.getConnectionKey("-LINK1"), "ZUV-Module-Conv-LINK1");
  EXPECT_EQ(base.getSharedMemoryKey(1234, "-SHMEM"), "ZUV-Module-Conv-1234-SHMEM");
  OS::unlink(Protocol::logFileName("ZUV-Module-Conv", "-S.log").c_str());
}

TEST_F(ModuleServerTest, BrokenContractsEndTheProcess)
{
  EXPECT_DEATH(server.registerFunction(0, {}), "Function id should be positive");
  EXPECT_DEATH(server.registerFunction(-4, {}), "Function id should be positive");
  EXPECT_DEATH(server.registerFunction(1, {}), "Function id is already registered");
  const std::string other = name + "-other";
  EXPECT_DEATH(ModuleServer(other.c_str(), 1, nullptr), "only one instance of ModuleServer allowed");
  OS::unlink(Protocol::logFileName("ZUV-Module-" + other, "-S.log").c_str());
  EXPECT_DEATH(ModuleServerBase("", 1, nullptr), "module_name must not be empty");
}
