#include "fg_online_tracker.h"

#include "KybCalibration.h"
#include "abm_facet.h"
#include "abm_parameter.h"
#include "ellipse_parameter.h"
#include "fg_bytes.h"
#include "fg_online_sensor.h"
#include "fg_sensor_test_support.h"
#include "image.h"
#include "math_transformation.h"

#include <QHostAddress>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace Kyb;
using namespace FGTest;

namespace
{
using TrackerRemote = GrabberTest;

FG::OnlineTrackerCommands& trackerOf(Grabber& grabber)
{
  return *grabber.getOnlineTrackerCommands();
}

TEST_F(TrackerRemote, MarkersArriveOneByOneUntilAFailure)
{
  start(QStringLiteral("0x10010 @1 record 00000000\n0x10010 @2 record 05000000\n0x10011 record %1\n"
                       "0x10011 @4 code 0x10005\n")
            .arg(QString(336, QLatin1Char('a'))));
  std::vector<FG::NetTrackRetMarker> markers(2);
  ASSERT_TRUE(trackerOf(*grabber).getCurrentMarkers(&markers, &log));
  EXPECT_TRUE(markers.empty());
  EXPECT_FALSE(trackerOf(*grabber).getCurrentMarkers(&markers, &log));
  ASSERT_EQ(markers.size(), 3u);
  EXPECT_EQ(static_cast<unsigned char>(markers[2].bytes[167]), 0xaa);
  EXPECT_EQ(log.getLog(), QStringLiteral("cannot find marker with the given id."));
  EXPECT_EQ(finish(), (QStringList{QStringLiteral("65552 0 "), QStringLiteral("65552 0 "),
                                   QStringLiteral("65553 4 00000000"), QStringLiteral("65553 4 01000000"),
                                   QStringLiteral("65553 4 02000000"), QStringLiteral("65553 4 03000000")}));
}

TEST_F(TrackerRemote, OtherCodesGoToTheGrabbersTranslation)
{
  start(QStringLiteral("0x10002 code 30\n"));
  EXPECT_FALSE(trackerOf(*grabber).stop(&log));
  EXPECT_TRUE(log.getLog().contains(QStringLiteral("(30) "))) << log.getLog().toStdString();
}

TEST_F(TrackerRemote, ProtocolDirectoryMustLeaveRoomForItsEnd)
{
  start(QString());
  const QHostAddress address(QStringLiteral("192.168.1.20"));
  const auto mode = static_cast<FG::OnlineTrackerCommands::ImageSaveMode_t>(3);
  ASSERT_TRUE(
      trackerOf(*grabber).setParamProtocol(mode, 9, QString(2046, QLatin1Char('d')), true, address, 4000, &log));
  EXPECT_FALSE(
      trackerOf(*grabber).setParamProtocol(mode, 9, QString(2047, QLatin1Char('d')), true, address, 4000, &log));
  EXPECT_EQ(log.getLog(), QStringLiteral("save directory is too long for transmission."));
  const QStringList requests = finish();
  ASSERT_EQ(requests.size(), 1);
  const QByteArray record = QByteArray::fromHex(requests[0].section(u' ', 2).toLatin1());
  ASSERT_EQ(record.size(), 2068);
  EXPECT_EQ(record.left(8).toHex(), QByteArray("0300000009000000"));
  EXPECT_EQ(record.mid(8, 2048), QByteArray(2046, 'd') + QByteArray(2, '\0'));
  EXPECT_EQ(record.mid(2056).toHex(), QByteArray("01000000"
                                                 "1401a8c0"
                                                 "a00f0000"));
}

TEST_F(TrackerRemote, MarkerRecords)
{
  start(QString());
  ASSERT_TRUE(trackerOf(*grabber).addEllipse(-4, {1.5, 2.5}, {3.5, 4.5}, &log));
  ABM::Facet facet;
  for (unsigned int corner = 0; corner < 4; ++corner)
    facet[corner] = BaVec2d<double>(corner, 10.0 + corner);
  ASSERT_TRUE(trackerOf(*grabber).addFacet(7, facet, facet, &log));
  const QStringList requests = finish();
  ASSERT_EQ(requests.size(), 2);
  const QByteArray ellipse = QByteArray::fromHex(requests[0].section(u' ', 2).toLatin1());
  QByteArray expected(168, '\0');
  FG::putValue(expected.data(), std::int32_t{-4});
  FG::putValue(FG::putValue(expected.data() + 8, 1.5), 2.5);
  FG::putValue(FG::putValue(expected.data() + 88, 3.5), 4.5);
  EXPECT_EQ(ellipse.toHex(), expected.toHex());
  const QByteArray facets = QByteArray::fromHex(requests[1].section(u' ', 2).toLatin1());
  QByteArray expectedFacet(168, '\0');
  FG::putValue(expectedFacet.data(), std::int32_t{7});
  expectedFacet[4] = 1;
  for (int half : {8, 88})
  {
    char* at = expectedFacet.data() + half;
    for (int corner = 0; corner < 4; ++corner)
      at = FG::putValue(FG::putValue(at, double(corner)), 10.0 + corner);
    FG::putValue(FG::putValue(at, facet.getCenterFactor().x), facet.getCenterFactor().y);
  }
  EXPECT_EQ(facets.toHex(), expectedFacet.toHex());
}

TEST_F(TrackerRemote, ParametersGoOutAndComeBack)
{
  ABM::Parameter facet;
  facet.setMaskLimits(5, 95);
  facet.setObservations(3);
  EllipseParameter ellipse;
  ellipse.setBoxSizeMax(77);
  QByteArray status(120, '\0');
  status[0] = 1;
  FG::putValue(status.data() + 4, std::uint32_t{12});
  status[9] = 1;
  const EllipseParameter::Bytes ellipseBytes = ellipse.toBytes();
  std::memcpy(status.data() + 16, ellipseBytes.data(), ellipseBytes.size());
  start(QStringLiteral("0x10007 record 00\n"));
  ASSERT_TRUE(trackerOf(*grabber).setParamFacet(facet, 6, 8, &log));
  const QStringList requests = finish();
  ASSERT_EQ(requests.size(), 1);
  const QByteArray record = QByteArray::fromHex(requests[0].section(u' ', 2).toLatin1());
  ASSERT_EQ(record.size(), 56);
  double accuracy = 0.0;
  FG::takeValue(record.constData(), &accuracy);
  EXPECT_EQ(accuracy, 0.001);
  EXPECT_EQ(record.mid(32, 24).toHex(), QByteArray("05000000"
                                                   "5f000000"
                                                   "00000000"
                                                   "03000000"
                                                   "06000000"
                                                   "08000000"));

  // The status record carries the ellipse parameters at 16 and the facet parameters at 64.
  FG::putValue(status.data() + 64, 0.25);
  FG::putValue(status.data() + 112, std::uint32_t{6});
  FG::putValue(status.data() + 116, std::uint32_t{8});
  start(QStringLiteral("0x10003 record %1\n").arg(QString::fromLatin1(status.toHex())));
  bool first = false;
  std::uint32_t second = 0;
  bool third = false;
  bool fourth = true;
  ASSERT_TRUE(trackerOf(*grabber).getStatus(&first, &second, &third, &fourth, &log));
  EXPECT_TRUE(first);
  EXPECT_EQ(second, 12u);
  EXPECT_TRUE(third);
  EXPECT_FALSE(fourth);
  EllipseParameter gotEllipse;
  ABM::Parameter gotFacet;
  std::uint32_t a = 0;
  std::uint32_t b = 0;
  ASSERT_TRUE(trackerOf(*grabber).getParameter(&gotEllipse, &gotFacet, &a, &b, &log));
  EXPECT_EQ(gotEllipse.getBoxSizeMax(), 77u);
  EXPECT_EQ(gotFacet.getAccuracy(), 0.25);
  EXPECT_EQ(a, 6u);
  EXPECT_EQ(b, 8u);
}

TEST_F(TrackerRemote, WorldRecordHoldsSensorAndTransformation)
{
  start(QString());
  const Cal::Sensor sensor;
  double matrix[4][4] = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {0, 0, 0, 1}};
  const Transformation transformation(matrix);
  ASSERT_TRUE(trackerOf(*grabber).setParamWorld(sensor, transformation, 0.5,
                                                static_cast<FG::OnlineTrackerCommands::TrackType_t>(2), &log));
  const QStringList requests = finish();
  ASSERT_EQ(requests.size(), 1);
  const QByteArray record = QByteArray::fromHex(requests[0].section(u' ', 2).toLatin1());
  ASSERT_EQ(record.size(), 1128);
  const auto sensorBytes = FG::sensorRecord(sensor);
  EXPECT_EQ(record.left(984), QByteArray(sensorBytes.data(), 984));
  double values[16];
  std::memcpy(values, record.constData() + 984, sizeof values);
  EXPECT_EQ(values[1], 2.0);
  EXPECT_EQ(values[4], 5.0);
  EXPECT_EQ(record.mid(1112).toHex(), QByteArray("000000000000e03f"
                                                 "02000000"
                                                 "00000000"));
}

TEST(TrackerDeathTest, CommandsNeedAnInitialisedServer)
{
  Grabber grabber{QString()};
  ErrorLog log;
  EXPECT_DEATH(trackerOf(grabber).deleteMarkers(&log), "Internal program error: FG object is not initialized!");
}

} // namespace

namespace
{
TEST_F(TrackerRemote, StartNeedsOneOrTwoCameras)
{
  start(QString());
  const auto mode = static_cast<FG::TriggerMode_t>(0x102);
  EXPECT_FALSE(trackerOf(*grabber).start(mode, 5, &log));
  EXPECT_EQ(log.getLog(), QStringLiteral("online tracker is required to operate with one or two cameras."));
  EXPECT_TRUE(finish().isEmpty());
}

TEST_F(TrackerRemote, StartRecordWithOneCamera)
{
  start(QStringLiteral("0x10001 @2 code 0x10001\n"), 8, 4, 12, {{3, 1}});
  grabber->setMinSnapImageBuffer(40);
  const auto mode = static_cast<FG::TriggerMode_t>(0x102);
  ASSERT_TRUE(trackerOf(*grabber).start(mode, 5, &log));
  EXPECT_FALSE(trackerOf(*grabber).start(mode, 5, &log));
  EXPECT_EQ(log.getLog(), QStringLiteral("tracking mode is active already."));
  const QStringList requests = finish();
  ASSERT_EQ(requests.size(), 2);
  EXPECT_EQ(requests[0], QStringLiteral("65537 52 ") + wordsHex({40, 2, 1, 3, 1, 0, 0, 8, 4, 12, 1, 2, 5}));
}

TEST_F(TrackerRemote, ReferenceImagesHandTheBuffersToTheTracker)
{
  start(QStringLiteral("32 record %1\n").arg(wordsHex({0, 500})), 8, 4, 8, {{0, 0}, {0, 1}});
  GrabberTestAccess::setShutterLimits(grabber.get(), FG::DEV_NONE, Time(0, 100), Time(1, 0), Time(2, 0), Time(0, 500));
  grabber->setMinSnapImageBuffer(20);
  std::vector<Image*> images;
  ASSERT_TRUE(trackerOf(*grabber).snapReferenceImages(static_cast<FG::TriggerMode_t>(1), &images, &log))
      << log.getLog().toStdString();
  ASSERT_EQ(images.size(), 2u);
  for (Image* image : images)
  {
    ASSERT_NE(image, nullptr);
    delete image;
  }
  QStringList requests = finish();
  requests.removeIf([](const QString& line) { return line.startsWith(QStringLiteral("34 ")); });
  EXPECT_EQ(requests.filter(QRegularExpression(QStringLiteral("^65536 "))),
            QStringList{QStringLiteral("65536 8 ") + wordsHex({20, 2})});
  // Both buffers are freed, the last first.
  EXPECT_EQ(requests.filter(QRegularExpression(QStringLiteral("^55 "))),
            (QStringList{QStringLiteral("55 4 ") + wordsHex({21}), QStringLiteral("55 4 ") + wordsHex({20})}));
}

TEST_F(TrackerRemote, TriggeredReferenceWithoutImagesFails)
{
  start(QStringLiteral("32 record %1\n18 record %2\n")
            .arg(wordsHex({0, 500}), wordsHex({0, 0}) + QString(1520, QLatin1Char('0')) + wordsHex({2})),
        8, 4, 8, {{0, 0}, {0, 1}});
  GrabberTestAccess::setShutterLimits(grabber.get(), FG::DEV_NONE, Time(0, 100), Time(1, 0), Time(2, 0), Time(0, 500));
  std::vector<Image*> images{nullptr};
  EXPECT_FALSE(trackerOf(*grabber).snapReferenceImages(static_cast<FG::TriggerMode_t>(0), &images, &log));
  EXPECT_TRUE(images.empty());
  const QStringList requests = finish();
  EXPECT_EQ(requests.filter(QRegularExpression(QStringLiteral("^18 "))).size(), 5);
  EXPECT_EQ(requests.filter(QRegularExpression(QStringLiteral("^55 "))).size(), 2);
  EXPECT_TRUE(requests.filter(QRegularExpression(QStringLiteral("^65536 "))).isEmpty());
}

} // namespace
