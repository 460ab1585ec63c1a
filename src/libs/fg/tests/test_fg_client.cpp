#include "fg_client.h"
#include "fg_client_connections.h"
#include "fg_standin_support.h"

#include "kyb_camera_type.h"
#include "kyb_error.h"

#include "ext_module_client.h"
#include "ext_os.h"
#include "ext_shared_memory.h"

#include <QByteArray>
#include <QProcess>
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

using namespace Kyb;
using namespace Kyb::FGClient;
using ExtModule::ModuleClientBase;

namespace
{
CameraType cameraOf(unsigned int width, unsigned int height)
{
  CameraType camera;
  camera.setWidth(width);
  camera.setHeight(height);
  return camera;
}

QString hex(const QByteArray& bytes)
{
  return QString::fromLatin1(bytes.toHex());
}

// Records the notifier's error signals.
struct ErrorRecorder
{
  explicit ErrorRecorder(ServerNotifier* notifier)
  {
    QObject::connect(notifier, &ServerNotifier::asyncErrorSignal, [this](bool serverError, int code) {
      seen.push_back({serverError, code});
    });
  }
  std::vector<std::pair<bool, int>> seen;
};

TEST(FGHandshake, RecordOfKeyAndArguments)
{
  QByteArray data;
  createHandshakeData(1048576, "K", {QStringLiteral("a"), QStringLiteral("bc")}, &data);
  EXPECT_EQ(hex(data), QStringLiteral("00001000"
                                      "01000000"
                                      "4b"
                                      "02000000"
                                      "01000000"
                                      "61"
                                      "02000000"
                                      "6263"));

  unsigned int size = 0;
  std::string key;
  QStringList arguments{QStringLiteral("kept")};
  ASSERT_TRUE(parseHandshakeData(&size, &key, &arguments, data));
  EXPECT_EQ(size, 1048576u);
  EXPECT_EQ(key, "K");
  EXPECT_EQ(arguments, (QStringList{QStringLiteral("kept"), QStringLiteral("a"), QStringLiteral("bc")}));
}

TEST(FGHandshake, UnicodeArgumentsTravelAsUtf8)
{
  QByteArray data;
  createHandshakeData(0, "", {QStringLiteral("\u00e4")}, &data);
  EXPECT_EQ(hex(data), QStringLiteral("00000000"
                                      "00000000"
                                      "01000000"
                                      "02000000"
                                      "c3a4"));
}

TEST(FGHandshake, DataShorterThanItsLengthsIsRefused)
{
  QByteArray data;
  createHandshakeData(7, "key", {QStringLiteral("argument")}, &data);
  for (qsizetype cut : {qsizetype(0), qsizetype(3), qsizetype(9), data.size() - 1})
  {
    unsigned int size = 99;
    std::string key;
    QStringList arguments;
    EXPECT_FALSE(parseHandshakeData(&size, &key, &arguments, data.left(cut))) << cut;
    EXPECT_EQ(size, 99u);
    EXPECT_TRUE(arguments.isEmpty());
  }
}

// A client with the stand-in serving in this process, started by hand.
class FGClientTest : public ::testing::Test
{
protected:
  void start(const QString& scenario, unsigned int width = 64, unsigned int height = 16)
  {
    scenarioPath = sandbox.writeScenario(scenario);
    server = std::make_unique<FGTest::InProcessServer>(scenarioPath.toStdString(),
                                                       (scenarioPath + QStringLiteral(".log")).toStdString());
    client = std::make_unique<Client>(QString());
    ASSERT_TRUE(client->startServer(ModuleClientBase::START_AUTO, cameraOf(width, height), &log))
        << log.getLog().toStdString();
  }

  void close()
  {
    client->setClosingState();
    EXPECT_TRUE(client->closeServer(&log));
    server->join();
  }

  // The requests after the handshake, as the stand-in logged them.
  QStringList requests() const
  {
    QStringList lines = sandbox.readLog();
    if (!lines.isEmpty() && lines.front().startsWith(QStringLiteral("65535 ")))
      lines.removeFirst();
    return lines;
  }

  CommandConnection& command() { return *client->getCommandConnection(); }

  std::unique_ptr<QCoreApplication> application = FGTest::makeApplication();
  FGTest::Sandbox sandbox;
  QString scenarioPath;
  std::unique_ptr<FGTest::InProcessServer> server;
  std::unique_ptr<Client> client;
  ErrorLog log;
};

TEST_F(FGClientTest, HandshakeAnnouncesTheTransferMemoryOfOneImage)
{
  start(QString(), 1024, 1024);
  EXPECT_TRUE(client->getTransferMemory().isValid());
  EXPECT_EQ(client->getTransferMemory().getSize(), 1048576u);
  const std::string key = client->getTransferMemory().getKey();
  EXPECT_EQ(key, "ZUV-Module-kyb-server-" + std::to_string(ExtModule::OS::getPID()) + "-SHM");
  close();
  EXPECT_FALSE(client->getTransferMemory().isValid());
  const QStringList lines = sandbox.readLog();
  ASSERT_FALSE(lines.isEmpty());
  QByteArray expected;
  createHandshakeData(1048576, key, {}, &expected);
  EXPECT_EQ(lines.front(), QStringLiteral("65535 %1 %2").arg(expected.size()).arg(hex(expected)));
}

TEST_F(FGClientTest, CallWritesHeaderAndArgumentsAndReadsTheResultRecord)
{
  start(QStringLiteral("123 record 2a000000\n"
                       "123 code 0\n"));
  const char arguments[20] = {7, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0};
  char result[4] = {};
  int code = -1;
  EXPECT_TRUE(command().callServer(123, arguments, result, &code));
  EXPECT_EQ(code, 0);
  EXPECT_EQ(hex(QByteArray(result, 4)), QStringLiteral("2a000000"));
  EXPECT_EQ(client->getLastErrorCode(), 0);
  close();
  EXPECT_EQ(requests(), QStringList{QStringLiteral("123 20 0700000001000000020000000300000004000000")});
}

TEST_F(FGClientTest, StatusAndResultCodesReachTheCallerAndTheLastErrorCode)
{
  struct Case
  {
    const char* rule;
    bool success;
    int code;
  };
  const Case cases[] = {{"status 5", false, 5}, {"code 7", false, 7}, {"code 0", true, 0}};
  QString scenario;
  for (unsigned int i = 0; i < std::size(cases); ++i)
    scenario += QStringLiteral("32 @%1 %2\n").arg(i + 1).arg(QLatin1String(cases[i].rule));
  start(scenario);
  for (const Case& item : cases)
  {
    char result[8] = {};
    int code = -1;
    EXPECT_EQ(command().callServer(32, {}, result, &code), item.success) << item.rule;
    EXPECT_EQ(code, item.code) << item.rule;
    EXPECT_EQ(client->getLastErrorCode(), item.code) << item.rule;
  }
  // After the status the stand-in sent nothing more: the next call still lines up.
  int code = -1;
  EXPECT_TRUE(command().callServer(15, QByteArray(2048, 'x'), &code));
  close();
  EXPECT_EQ(requests().size(), 4);
}

TEST_F(FGClientTest, ServerClosingAfterTheHeaderGivesCodeThreeAndReleasesTheCall)
{
  start(QStringLiteral("31 close\n"));
  const char arguments[8] = {};
  int code = 0;
  EXPECT_FALSE(command().callServer(31, arguments, &code));
  EXPECT_EQ(code, BROKEN_CONNECTION_CODE);
  EXPECT_EQ(client->getLastErrorCode(), BROKEN_CONNECTION_CODE);
  // The command mutex is free again: a second call fails at once instead of blocking.
  code = 0;
  EXPECT_FALSE(command().callServer(32, &code));
  EXPECT_EQ(code, BROKEN_CONNECTION_CODE);
  client->closeOnError();
}

TEST_F(FGClientTest, CloseOnErrorReleasesACallTheServerNeverAnswers)
{
  start(QStringLiteral("94 hang\n"));
  std::atomic<bool> returned = false;
  int code = 0;
  std::thread caller([&] {
    char result[8];
    command().callServer(94, {}, result, &code);
    returned = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(returned);
  client->closeOnError();
  caller.join();
  EXPECT_EQ(code, BROKEN_CONNECTION_CODE);
}

TEST_F(FGClientTest, ServerThatDiesBreaksCallsAndReportsTheChannels)
{
  start(QStringLiteral("60 exit\n"));
  ErrorRecorder errors(client->getServerNotifier());
  char result[4];
  int code = 0;
  EXPECT_FALSE(command().callServer(60, {}, result, &code));
  EXPECT_EQ(code, BROKEN_CONNECTION_CODE);
  ASSERT_TRUE(FGTest::processEventsUntil([&] { return errors.seen.size() >= 2; }));
  for (const auto& [serverError, errorCode] : errors.seen)
  {
    EXPECT_FALSE(serverError);
    EXPECT_EQ(errorCode, 3);
  }
  client->closeOnError();
}

TEST_F(FGClientTest, BufferReadySignalIsAcknowledgedAfterTheSlots)
{
  start(QStringLiteral("60 video 66 7\n"));
  QStringList seen;
  QObject::connect(client->getServerNotifier(), &ServerNotifier::notifyOnImageSignal, [&](unsigned int buffer) {
    // The stand-in has not been acknowledged yet while the slot runs.
    seen << QStringLiteral("image %1 acks %2").arg(buffer).arg(sandbox.readLog().filter(QStringLiteral("ack")).size());
  });
  char result[4];
  int code = 0;
  EXPECT_TRUE(command().callServer(60, {}, result, &code));
  ASSERT_TRUE(FGTest::processEventsUntil([&] { return !sandbox.readLog().filter(QStringLiteral("ack")).isEmpty(); }));
  close();
  EXPECT_EQ(seen, QStringList{QStringLiteral("image 7 acks 0")});
  EXPECT_TRUE(requests().contains(QStringLiteral("ack video 67 7")));
}

TEST_F(FGClientTest, AsyncServerErrorBecomesTheLastErrorCode)
{
  start(QStringLiteral("60 video 85 21\n"));
  ErrorRecorder errors(client->getServerNotifier());
  char result[4];
  int code = 0;
  EXPECT_TRUE(command().callServer(60, {}, result, &code));
  ASSERT_TRUE(FGTest::processEventsUntil([&] { return errors.seen.size() == 1; }));
  EXPECT_EQ(errors.seen.at(0), std::make_pair(true, 21));
  EXPECT_EQ(client->getLastErrorCode(), 21);
  close();
}

struct BrokenPush
{
  std::string name;
  std::string push;
};

class FGClientBrokenPushTest : public FGClientTest, public ::testing::WithParamInterface<BrokenPush>
{};

TEST_P(FGClientBrokenPushTest, EndsTheChannelWithAConnectionError)
{
  start(QStringLiteral("60 %1 noack\n").arg(QString::fromStdString(GetParam().push)));
  ErrorRecorder errors(client->getServerNotifier());
  char result[4];
  int code = 0;
  EXPECT_TRUE(command().callServer(60, {}, result, &code));
  ASSERT_TRUE(FGTest::processEventsUntil([&] { return errors.seen.size() == 1; }));
  EXPECT_EQ(errors.seen.at(0), std::make_pair(false, 3));
  // Later calls still work: only the pushed channel is gone.
  EXPECT_TRUE(command().callServer(60, {}, result, &code));
  close();
  EXPECT_EQ(errors.seen.size(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Pushes, FGClientBrokenPushTest,
    ::testing::Values(BrokenPush{"UnknownVideoCode", "video 65 1"}, BrokenPush{"UnknownRealTimeCode", "thread 77 1"},
                      BrokenPush{"MarkerWithThreeCameras", "thread 65792 1 00000000 01000000 05000000 03000000"},
                      BrokenPush{"NegativePointCount", "thread 121 1 " + std::string(720, '0') + " ffffffff"},
                      BrokenPush{"RefPointsLargerThanTheirBytes", "thread 193 1 02000000 8e000000"}),
    [](const ::testing::TestParamInfo<BrokenPush>& info) { return info.param.name; });

TEST_F(FGClientTest, DestroyingARunningClientTakesTheChannelsDown)
{
  start(QString());
  client.reset();
  server->join();
  EXPECT_TRUE(server->served());
}

TEST_F(FGClientTest, ClosingStateSilencesTheEndOfTheChannels)
{
  start(QString());
  ErrorRecorder errors(client->getServerNotifier());
  close();
  QCoreApplication::processEvents();
  EXPECT_TRUE(errors.seen.empty());
}

} // namespace

namespace
{
QString hexOfDoubles(std::initializer_list<double> values)
{
  QByteArray bytes;
  for (double value : values)
    bytes += QByteArray(reinterpret_cast<const char*>(&value), sizeof value);
  return hex(bytes);
}

QString hexOfInts(std::initializer_list<std::int32_t> values)
{
  QByteArray bytes;
  for (std::int32_t value : values)
    bytes += QByteArray(reinterpret_cast<const char*>(&value), sizeof value);
  return hex(bytes);
}

TEST_F(FGClientTest, TrackerFrameSignalsMarkersThenEachBufferThenAcknowledges)
{
  const QString marker =
      hexOfInts({9, 2}) + hexOfDoubles({1.5, 2.5, 3.5, 4.5, 7, 8, 9}) + QStringLiteral("0102030405060708");
  start(QStringLiteral("60 thread 65792 11 %1 %2 %3\n").arg(hexOfInts({2, 4, 5}), hexOfInts({1}), marker));
  QStringList order;
  std::vector<FG::NetTrackSignalMarker> markers;
  ServerNotifier* notifier = client->getServerNotifier();
  QObject::connect(notifier, &ServerNotifier::trackMarkerSignal, [&](const std::vector<FG::NetTrackSignalMarker>& m) {
    markers = m;
    order << QStringLiteral("markers");
  });
  QObject::connect(notifier, &ServerNotifier::notifyOnImageSignal,
                   [&](unsigned int buffer) { order << QStringLiteral("image %1").arg(buffer); });
  char result[4];
  int code = 0;
  EXPECT_TRUE(command().callServer(60, {}, result, &code));
  ASSERT_TRUE(FGTest::processEventsUntil([&] { return !sandbox.readLog().filter(QStringLiteral("ack")).isEmpty(); }));
  close();
  EXPECT_EQ(order, (QStringList{QStringLiteral("markers"), QStringLiteral("image 4"), QStringLiteral("image 5")}));
  ASSERT_EQ(markers.size(), 1u);
  EXPECT_EQ(markers[0].id, 9);
  ASSERT_EQ(markers[0].imagePoints.size(), 2u);
  EXPECT_EQ(markers[0].imagePoints[1].x, 3.5);
  EXPECT_EQ(markers[0].imagePoints[1].y, 4.5);
  EXPECT_EQ(markers[0].values[2], 9.0);
  EXPECT_EQ(markers[0].extra[7], 8);
  EXPECT_EQ(requests().filter(QStringLiteral("ack")), QStringList{QStringLiteral("ack thread 65792 11")});
}

TEST_F(FGClientTest, SensorPositionMessageCarriesPointsAndBothCamerasImagePoints)
{
  FG::SensorPosition sent;
  sent.value1 = 3;
  sent.vectors[7] = {1.0, 2.0, 3.0};
  const double matrix[4][4] = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {0, 0, 0, 1}};
  sent.transformation = Transformation(matrix);
  QByteArray record(FG::SensorPosition::SIZE, '\0');
  sent.toBytes(record.data());
  const QString payload = hex(record) + hexOfInts({2}) + hexOfDoubles({1, 2, 3, 4, 5, 6}) + hexOfInts({10, 11}) +
                          hexOfDoubles({0.5, 1.5, 2.5, 3.5}) + hexOfDoubles({4.5, 5.5, 6.5, 7.5});
  start(QStringLiteral("60 thread 121 4 %1\n").arg(payload));
  FG::SensorPosition position;
  std::vector<BaPoint3d<double>> points;
  std::vector<BaVec2d<double>> second;
  QObject::connect(client->getServerNotifier(), &ServerNotifier::sensorPositionSignal,
                   [&](const FG::SensorPosition& p, const std::vector<BaPoint3d<double>>& pts,
                       const std::vector<BaVec2d<double>>&, const std::vector<BaVec2d<double>>& s) {
                     position = p;
                     points = pts;
                     second = s;
                   });
  char result[4];
  int code = 0;
  EXPECT_TRUE(command().callServer(60, {}, result, &code));
  ASSERT_TRUE(FGTest::processEventsUntil([&] { return !points.empty(); }));
  close();
  EXPECT_EQ(position.value1, 3);
  EXPECT_EQ(position.vectors[7].z, 3.0);
  EXPECT_EQ(position.transformation.getMatrix(3, 0), 4.0); // column 3 of row 0: the translation x
  ASSERT_EQ(points.size(), 2u);
  EXPECT_EQ(points[1].x, 4.0);
  EXPECT_EQ(points[1].index, 11);
  ASSERT_EQ(second.size(), 2u);
  EXPECT_EQ(second[1].y, 7.5);
}

// The stand-in as a program of the software root, started by the client or by hand.
class FGServerProcessTest : public ::testing::Test
{
protected:
  FGServerProcessTest()
      : scenario(sandbox.writeScenario(QStringLiteral("60 code 0\n"))),
        scenarioVariable("KYB_STANDIN_SCENARIO", scenario.toLocal8Bit().constData())
  {}

  void callAndClose(Client* client, const QString& logName = QStringLiteral("scenario.txt.log"))
  {
    char result[4];
    int code = -1;
    EXPECT_TRUE(client->getCommandConnection()->callServer(60, {}, result, &code));
    client->setClosingState();
    EXPECT_TRUE(client->closeServer(&log));
    EXPECT_TRUE(sandbox.readLog(logName).contains(QStringLiteral("60 0 ")));
  }

  std::unique_ptr<QCoreApplication> application = FGTest::makeApplication();
  FGTest::Sandbox sandbox;
  QString scenario;
  TestSupport::EnvironmentGuard scenarioVariable;
  ErrorLog log;
};

TEST_F(FGServerProcessTest, StartedProgramGetsTheArgumentsThroughTheHandshake)
{
  Client client(QStringLiteral("C:/elsewhere/kyb-server"));
  const QString otherLog = sandbox.path(QStringLiteral("other.log"));
  ASSERT_TRUE(client.startServer(QStringList{scenario, otherLog}, cameraOf(8, 8), &log)) << log.getLog().toStdString();
  EXPECT_TRUE(client.useGenericKeys());
  callAndClose(&client, QStringLiteral("other.log"));
}

TEST_F(FGServerProcessTest, AutomaticStartWithNothingRunningStartsTheProgram)
{
  Client client(QStringLiteral("kyb-server"));
  ASSERT_TRUE(client.startServer(ModuleClientBase::START_AUTO, cameraOf(8, 8), &log)) << log.getLog().toStdString();
  EXPECT_TRUE(client.useGenericKeys());
  callAndClose(&client);
}

TEST_F(FGServerProcessTest, AutomaticAndManualStartsFindAServerStartedByHand)
{
  for (auto mode : {ModuleClientBase::START_AUTO, ModuleClientBase::START_MANUAL})
  {
    QProcess byHand;
    byHand.start(sandbox.root() + QStringLiteral("/bin/kyb-server"), QStringList());
    ASSERT_TRUE(byHand.waitForStarted());
    Client client(QStringLiteral("kyb-server"));
    // The listener may take a moment to appear; the client waits 200 ms for it.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(client.startServer(mode, cameraOf(8, 8), &log)) << log.getLog().toStdString();
    EXPECT_FALSE(client.useGenericKeys());
    callAndClose(&client);
    EXPECT_TRUE(byHand.waitForFinished(3000));
    EXPECT_EQ(byHand.exitCode(), 0);
  }
}

TEST_F(FGServerProcessTest, ManualStartWithNothingRunningFailsWithALinkError)
{
  for (const QString& program : {QString(), QStringLiteral("kyb-server")})
  {
    Client client(program);
    ErrorLog failure;
    const auto begin = std::chrono::steady_clock::now();
    EXPECT_FALSE(client.startServer(ModuleClientBase::START_MANUAL, cameraOf(8, 8), &failure));
    EXPECT_GE(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(200));
    EXPECT_TRUE(failure.getLog().startsWith(QStringLiteral("31 "))) << failure.getLog().toStdString();
    EXPECT_FALSE(client.getTransferMemory().isValid());
  }
}

TEST_F(FGServerProcessTest, MissingProgramDirectoryIsReportedBeforeAnythingStarts)
{
  QDir(sandbox.root()).rename(QStringLiteral("bin"), QStringLiteral("moved"));
  Client client(QStringLiteral("kyb-server"));
  EXPECT_FALSE(client.startServer(QStringList(), cameraOf(8, 8), &log));
  EXPECT_EQ(log.getLog(), QStringLiteral("cannot get portable server directory name."));
  EXPECT_FALSE(client.getTransferMemory().isValid());
}

} // namespace
