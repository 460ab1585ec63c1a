#include "ext_module_client.h"

#include "channel_test_support.h"
#include "echo/echo_functions.h"
#include "environment_guard.h"
#include "ext_connection.h"
#include "ext_data.h"
#include "ext_module_error.h"
#include "ext_module_protocol.h"

#include <gtest/gtest.h>

#include <csignal>
#include <future>
#include <poll.h>
#include <sys/wait.h>

using namespace ExtModule;
using TestSupport::EnvironmentGuard;

namespace
{

constexpr unsigned int LONG_WAIT = 20000; // generous: the machine may be loaded
constexpr unsigned int ECHO_PROTOCOL = 1;
const char* const ECHO_DIR = EXT_MODULE_ECHO_DIR;
const char* const ECHO_PROGRAM = "module_echo";

class EchoClient : public ModuleClient
{
public:
  EchoClient(const std::string& name, unsigned int sharedMemorySize = 0)
      : ModuleClient(name.c_str(), ECHO_PROTOCOL, sharedMemorySize)
  {
    setStartTimeout(LONG_WAIT);
    setConnectionTimeout(LONG_WAIT);
    setStopTimeout(LONG_WAIT);
    getLog().setLogLevel(2);
  }

  using ModuleClient::getSharedMemoryDataPointer;
  using ModuleClient::readFromSharedMemory;
  using ModuleClient::remoteCall;
  using ModuleClient::writeToSharedMemory;
  using ModuleClientBase::getConnectionKey;
  using ModuleClientBase::getLogFileName;
  using ModuleClientBase::getSharedMemoryKey;

  Data call(int id, const Data& request, ModuleError* error, bool expectSuccess = true)
  {
    Data reply;
    EXPECT_EQ(remoteCall(id, request, &reply, error), expectSuccess) << error->getFullErrorText();
    return reply;
  }

  int storedLogs = 0;
  std::string clientLog;
  std::string serverLog;

protected:
  void storeModuleLog(const std::string& client, const std::string& server) override
  {
    ++storedLogs;
    clientLog = client;
    serverLog = server;
  }
};

// Each test talks to a module of its own name, so tests may run at the same time.
class ModuleClientTest : public ::testing::Test
{
protected:
  ModuleClientTest() : name(ChannelTest::uniqueName("Echo")), echoName("EXT_ECHO_NAME", name.c_str()) {}

  bool startEcho(EchoClient& client, ModuleClientBase::StartMode_t mode, ModuleError* error)
  {
    return client.start(ECHO_PROGRAM, ECHO_DIR, mode, error);
  }

  std::string name;
  EnvironmentGuard echoName;
};

bool processEnded(int pid)
{
  return ::kill(pid, 0) != 0 && errno == ESRCH;
}

} // namespace

TEST_F(ModuleClientTest, StartsCallsWithTypedDataAndStops)
{
  EchoClient client(name);
  ModuleError error;
  ASSERT_TRUE(startEcho(client, ModuleClientBase::START_PROGRAM, &error)) << error.getFullErrorText();
  EXPECT_TRUE(client.isActive());
  EXPECT_TRUE(client.useGenericKeys());
  const int modulePid = client.getModulePID().pid;
  EXPECT_GT(modulePid, 0);

  Data request;
  request.addInt(41);
  request.addString("text");
  request.addDoubleVector({1.5, -2.0, 3.25});
  request.addStringVector({"a", "", "ccc"});
  request.addBool(false);
  Data reply = client.call(EchoFunction::ECHO, request, &error);
  EXPECT_EQ(reply.getInt(), 42);
  EXPECT_EQ(reply.getString(), "text!");
  std::vector<double> values;
  reply.getDoubleVector(&values);
  EXPECT_EQ(values, (std::vector<double>{3.25, -2.0, 1.5}));
  std::vector<std::string> texts;
  reply.getStringVector(&texts);
  EXPECT_EQ(texts, (std::vector<std::string>{"a", "", "ccc"}));
  EXPECT_TRUE(reply.getBool());

  // The program runs with its own directory searched first; ours is unchanged.
  Data environment = client.call(EchoFunction::ENVIRONMENT, Data(), &error);
  EXPECT_EQ(environment.getInt(), modulePid);
  EXPECT_EQ(environment.getString().rfind(std::string(ECHO_DIR) + ":", 0), 0u);
  EXPECT_EQ(environment.getString().rfind(ECHO_DIR, 0), 0u);
  std::string ourPath;
  OS::getEnv("PATH", &ourPath);
  EXPECT_EQ(ourPath.find(ECHO_DIR), std::string::npos);

  // A reply far larger than the socket buffers.
  Data count;
  count.addUInt(8u << 20);
  Data bytes = client.call(EchoFunction::BYTES, count, &error);
  std::vector<unsigned char> received;
  bytes.getByteVector(&received);
  ASSERT_EQ(received.size(), 8u << 20);
  EXPECT_EQ(received[12345], static_cast<unsigned char>(12345 * 7));

  std::string clientLogFile, serverLogFile;
  client.getLogFileName(&clientLogFile, &serverLogFile);
  client.stop();
  EXPECT_FALSE(client.isActive());
  EXPECT_EQ(client.getModulePID(), OS::NOPID());
  EXPECT_TRUE(processEnded(modulePid));
  EXPECT_EQ(client.storedLogs, 0);
  EXPECT_FALSE(OS::existsFile(serverLogFile.c_str()));
  EXPECT_FALSE(OS::existsFile(clientLogFile.c_str()));
  client.stop(); // a second stop does nothing

  ModuleError after;
  client.call(EchoFunction::ECHO, request, &after, false);
  EXPECT_EQ(after.getErrorCode(), 20);
}

TEST_F(ModuleClientTest, SharedMemoryTransfersBothWays)
{
  EchoClient client(name, 1 << 20);
  ModuleError error;
  ASSERT_TRUE(startEcho(client, ModuleClientBase::START_PROGRAM, &error)) << error.getFullErrorText();
  std::vector<unsigned char> pattern(5000);
  uint64_t sum = 0;
  for (size_t i = 0; i < pattern.size(); ++i)
  {
    pattern[i] = static_cast<unsigned char>(i % 251);
    sum += pattern[i];
  }
  const unsigned int offset = (1 << 20) - 5000;
  ASSERT_TRUE(client.writeToSharedMemory(pattern.data(), 5000, offset));
  Data request;
  request.addUInt(offset);
  request.addUInt(5000);
  EXPECT_EQ(client.call(EchoFunction::SHARED_SUM, request, &error).getUInt64(), sum);
  std::vector<unsigned char> inverted(5000);
  ASSERT_TRUE(client.readFromSharedMemory(inverted.data(), 5000, offset));
  EXPECT_EQ(inverted[0], static_cast<unsigned char>(~pattern[0]));
  EXPECT_EQ(inverted[4999], static_cast<unsigned char>(~pattern[4999]));
  EXPECT_EQ(static_cast<unsigned char*>(client.getSharedMemoryDataPointer())[offset + 1],
            static_cast<unsigned char>(~pattern[1]));
  EXPECT_FALSE(client.writeToSharedMemory(pattern.data(), 5000, offset + 1));

  // A range beyond the block is the module's error, not an overrun.
  Data outside;
  outside.addUInt(offset + 1);
  outside.addUInt(5000);
  client.call(EchoFunction::SHARED_SUM, outside, &error, false);
  EXPECT_EQ(error.getErrorCode(), 3);
  EXPECT_EQ(error.getUserErrorCode(), 1);
}

TEST_F(ModuleClientTest, ErrorRepliesStopTheModuleAndCollectTheLogs)
{
  struct Case
  {
    int function;
    const char* fullText;
  };
  const Case cases[] = {{EchoFunction::USER_ERROR, "3 (user exception 7 (no model))"},
                        {EchoFunction::DATA_ERROR, "10 (data error)"},
                        {99, "33 (bad signal)"}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.function);
    EchoClient client(name);
    ModuleError error;
    ASSERT_TRUE(startEcho(client, ModuleClientBase::START_PROGRAM, &error)) << error.getFullErrorText();
    const int modulePid = client.getModulePID().pid;
    client.call(c.function, Data(), &error, false);
    EXPECT_EQ(error.getFullErrorText(), c.fullText);
    EXPECT_FALSE(client.isActive());
    EXPECT_TRUE(processEnded(modulePid));
    EXPECT_EQ(client.storedLogs, 1);
    EXPECT_NE(client.clientLog.find("error from module: " + std::string(c.fullText)), std::string::npos)
        << client.clientLog;
    EXPECT_NE(client.serverLog.find("error in request handling"), std::string::npos) << client.serverLog;

    ModuleError again;
    client.call(EchoFunction::ECHO, Data(), &again, false);
    EXPECT_EQ(again.getErrorCode(), 20);
  }
}

TEST_F(ModuleClientTest, ModuleThatDiesDuringACall)
{
  EchoClient client(name);
  ModuleError error;
  ASSERT_TRUE(startEcho(client, ModuleClientBase::START_PROGRAM, &error)) << error.getFullErrorText();
  client.call(EchoFunction::DIE, Data(), &error, false);
  EXPECT_EQ(error.getErrorCode(), 22);
  EXPECT_FALSE(client.isActive());
  EXPECT_EQ(client.storedLogs, 1);
  EXPECT_NE(client.clientLog.find("module has terminated successfully"), std::string::npos) << client.clientLog;
}

TEST_F(ModuleClientTest, ModuleThatHangsIsKilled)
{
  EchoClient client(name);
  ModuleError error;
  ASSERT_TRUE(startEcho(client, ModuleClientBase::START_PROGRAM, &error)) << error.getFullErrorText();
  const int modulePid = client.getModulePID().pid;
  client.setConnectionTimeout(300);
  client.setStopTimeout(0);
  client.call(EchoFunction::HANG, Data(), &error, false);
  EXPECT_EQ(error.getErrorCode(), 23);
  EXPECT_TRUE(processEnded(modulePid));
  EXPECT_NE(client.clientLog.find("stopped module forcibly after 0 ms"), std::string::npos) << client.clientLog;
}

TEST_F(ModuleClientTest, ProgramsThatCannotServe)
{
  struct Case
  {
    const char* dir;
    const char* program;
    unsigned int startTimeout;
    int code;
    const char* logText;
  };
  // true ends at once: the connecting stops as soon as it is gone. sleep gets our
  // process number as its argument: it runs but never listens.
  const Case cases[] = {{ECHO_DIR, "no_such_module", LONG_WAIT, 30, "cannot start module: file not found: "},
                        {"/bin", "true", LONG_WAIT, 30, "server process does not exist"},
                        {"/bin", "sleep", 300, 31, "stopped module forcibly after 0 ms"}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.program);
    EchoClient client(name);
    client.setStartTimeout(c.startTimeout);
    ModuleError error;
    EXPECT_FALSE(client.start(c.program, c.dir, ModuleClientBase::START_PROGRAM, &error));
    EXPECT_EQ(error.getErrorCode(), c.code);
    EXPECT_FALSE(client.isActive());
    EXPECT_EQ(client.getModulePID(), OS::NOPID());
    EXPECT_EQ(client.storedLogs, 1);
    EXPECT_NE(client.clientLog.find(c.logText), std::string::npos) << client.clientLog;
  }
}

TEST_F(ModuleClientTest, BlockThatCouldNotBeCreatedStopsTheStart)
{
  // A name too long for a shared-memory object.
  EchoClient client(name + std::string(300, 'n'), 4096);
  EXPECT_EQ(client.getSharedMemoryDataPointer(), nullptr);
  ModuleError error;
  EXPECT_FALSE(startEcho(client, ModuleClientBase::START_PROGRAM, &error));
  EXPECT_EQ(error.getErrorCode(), 32);
  EXPECT_FALSE(client.isActive());
  EXPECT_EQ(client.getModulePID(), OS::NOPID());
}

TEST_F(ModuleClientTest, WrongProtocolVersionIsRefusedInTheHandshake)
{
  EnvironmentGuard version("EXT_ECHO_VERSION", "2");
  EchoClient client(name);
  ModuleError error;
  EXPECT_FALSE(startEcho(client, ModuleClientBase::START_PROGRAM, &error));
  EXPECT_EQ(error.getErrorCode(), 34);
  EXPECT_FALSE(client.isActive());
  EXPECT_NE(client.serverLog.find("wrong protocol version"), std::string::npos) << client.serverLog;
}

TEST_F(ModuleClientTest, ManualModeWithoutModuleIsALinkError)
{
  EchoClient client(name);
  ModuleError error;
  EXPECT_FALSE(startEcho(client, ModuleClientBase::START_MANUAL, &error));
  EXPECT_EQ(error.getErrorCode(), 31);
  EXPECT_NE(client.clientLog.find("module is not running. cannot connect"), std::string::npos);
  // The client looks for the server log under the name with its own number.
  const std::string numbered = Protocol::logFileName(client.getConnectionKey(true, ""), "-S.log");
  EXPECT_NE(client.clientLog.find("no server log file: " + numbered), std::string::npos) << client.clientLog;
}

TEST_F(ModuleClientTest, AutoModeStartsTheProgramWhenNoModuleAnswers)
{
  EchoClient client(name);
  client.getLog().setLogLevel(3);
  ModuleError error;
  ASSERT_TRUE(startEcho(client, ModuleClientBase::START_AUTO, &error)) << error.getFullErrorText();
  EXPECT_TRUE(client.useGenericKeys());
  std::string clientLogFile, serverLogFile;
  client.getLogFileName(&clientLogFile, &serverLogFile);
  const std::string log = ChannelTest::readFile(clientLogFile);
  EXPECT_NE(log.find("no manually started module found. trying to start module..."), std::string::npos) << log;
  EXPECT_NE(log.find(": connected\n"), std::string::npos) << log;
}

TEST_F(ModuleClientTest, ModuleStartedByHandIsUsedAndLeftToEndByItself)
{
  // A module started by hand: no argument, names without process number.
  OS::PID manual;
  std::vector<std::string> environment{"EXT_ECHO_NAME=" + name};
  for (const char* variable : {"TMPDIR", "XDG_RUNTIME_DIR"})
    if (const char* value = std::getenv(variable))
      environment.push_back(std::string(variable) + "=" + value);
  ASSERT_EQ(OS::spawnProcess(std::string(ECHO_DIR) + "/" + ECHO_PROGRAM, {ECHO_PROGRAM}, environment, &manual), 0);

  EchoClient client(name);
  client.setManualStartTimeout(LONG_WAIT);
  ModuleError error;
  ASSERT_TRUE(startEcho(client, ModuleClientBase::START_MANUAL, &error)) << error.getFullErrorText();
  EXPECT_FALSE(client.useGenericKeys());
  Data request;
  request.addInt(1);
  request.addString("");
  request.addDoubleVector({});
  request.addStringVector({});
  request.addBool(true);
  EXPECT_EQ(client.call(EchoFunction::ECHO, request, &error).getInt(), 2);
  client.stop();
  EXPECT_FALSE(client.isActive());
  std::string clientLogFile, serverLogFile;
  client.getLogFileName(&clientLogFile, &serverLogFile);
  const std::string log = ChannelTest::readFile(clientLogFile);
  EXPECT_NE(log.find("connected to manually started module"), std::string::npos) << log;
  EXPECT_EQ(log.find("stop module"), std::string::npos) << log;

  // The module ends by itself after the quit, with success.
  pollfd exited{manual.handle, POLLIN, 0};
  ASSERT_EQ(::poll(&exited, 1, int(LONG_WAIT)), 1);
  siginfo_t info{};
  ASSERT_EQ(::waitid(P_PIDFD, id_t(manual.handle), &info, WEXITED), 0);
  EXPECT_EQ(info.si_code, CLD_EXITED);
  EXPECT_EQ(info.si_status, 0);
  ::close(manual.handle);
  OS::unlink(Protocol::logFileName(client.getConnectionKey(false, ""), "-S.log").c_str());
}

namespace
{

// A module started by hand that answers the handshake and then one request
// with the given frame.
std::future<void> fakeModule(const std::string& name, char replyType, int replyId, const Data& replyPayload)
{
  return std::async(std::launch::async, [=] {
    Connection module(Protocol::connectionKey(name, "", Protocol::CONNECTION_SUFFIX).c_str());
    ModuleError error;
    ASSERT_TRUE(module.waitForClient(LONG_WAIT, &error));
    char type = 0;
    int id = 0;
    Data request;
    ASSERT_TRUE(module.receiveData(&type, &id, &request, LONG_WAIT, &error));
    ASSERT_TRUE(module.sendData('O', 0, Data(), LONG_WAIT, &error));
    ASSERT_TRUE(module.receiveData(&type, &id, &request, LONG_WAIT, &error));
    ASSERT_TRUE(module.sendData(replyType, replyId, replyPayload, LONG_WAIT, &error));
    module.receiveData(&type, &id, &request, LONG_WAIT, &error); // until the client closes
  });
}

} // namespace

TEST_F(ModuleClientTest, UnusableRepliesEndTheConnection)
{
  Data truncatedUserError;
  truncatedUserError.addInt(7); // the user text is missing
  struct Case
  {
    char type;
    int id;
    Data payload;
    const char* fullText;
  };
  const Case cases[] = {{'X', 0, Data(), "33 (bad signal)"},
                        {'E', 3, Data(), "3 (user exception)"},
                        {'E', 3, truncatedUserError, "3 (user exception)"},
                        {'E', 24, Data(), "24 (connection interrupted)"}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.fullText);
    std::future<void> module = fakeModule(name, c.type, c.id, c.payload);
    EchoClient client(name);
    client.setManualStartTimeout(LONG_WAIT);
    ModuleError error;
    ASSERT_TRUE(startEcho(client, ModuleClientBase::START_MANUAL, &error)) << error.getFullErrorText();
    client.call(EchoFunction::ECHO, Data(), &error, false);
    EXPECT_EQ(error.getFullErrorText(), c.fullText);
    EXPECT_FALSE(client.isActive());
    module.get();
  }
}

TEST_F(ModuleClientTest, NamesAndDefaults)
{
  EchoClient client(name);
  const std::string pid = StringTools::number(OS::getPID());
  EXPECT_EQ(client.getConnectionKey(true, "-LINK1"), "ZUV-Module-" + name + "-" + pid + "-LINK1");
  EXPECT_EQ(client.getConnectionKey(false, "-VIDEO"), "ZUV-Module-" + name + "-VIDEO");
  EXPECT_EQ(client.getSharedMemoryKey(12, "-SHM"), "ZUV-Module-" + name + "-12-SHM");
  const EchoClient defaults(name);
  EXPECT_FALSE(defaults.isActive());
  EXPECT_EQ(defaults.getModuleName(), name);
  EXPECT_EQ(defaults.getProtocolVersion(), ECHO_PROTOCOL);
  EXPECT_EQ(defaults.getManualStartTimeout(), 0u);
  EXPECT_FALSE(defaults.useGenericKeys());
}

TEST_F(ModuleClientTest, BrokenContractsEndTheProcess)
{
  EchoClient client(name);
  EXPECT_DEATH(client.getSharedMemoryDataPointer(), "No shared memory available");
  char byte = 0;
  EXPECT_DEATH(client.writeToSharedMemory(&byte, 1, 0), "No shared memory available");
  EXPECT_DEATH(EchoClient(""), "module_name must not be empty");
  ModuleError error;
  ASSERT_TRUE(startEcho(client, ModuleClientBase::START_PROGRAM, &error)) << error.getFullErrorText();
  EXPECT_DEATH(startEcho(client, ModuleClientBase::START_PROGRAM, &error), "already connected");
}
