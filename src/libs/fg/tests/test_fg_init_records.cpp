#include "fg_init_records.h"

#include "fg_bytes.h"
#include "fg_info.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
using namespace Kyb;
using namespace Kyb::FG;

template <typename T>
T valueAt(const std::vector<char>& record, std::size_t at)
{
  T value;
  takeValue(record.data() + at, &value);
  return value;
}

TEST(HardwareAnalysis, RequestPutsTheTextsInFieldOrderOneThreeFourTwo)
{
  std::vector<DriverType_t> drivers(20, DEV_VEXO2);
  drivers[0] = DEV_T_BOX;
  const std::vector<char> record =
      analyzeHardwareRequest(drivers, true, 77, QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three"),
                             QString(3000, QLatin1Char('4')));
  ASSERT_EQ(record.size(), ANALYZE_HARDWARE_REQUEST_SIZE);
  EXPECT_EQ(valueAt<std::int32_t>(record, 0), DEV_T_BOX);
  EXPECT_EQ(valueAt<std::int32_t>(record, 60), DEV_VEXO2);
  EXPECT_EQ(valueAt<std::int32_t>(record, 64), 16);
  EXPECT_STREQ(record.data() + 68, "one");
  EXPECT_STREQ(record.data() + 2116, "three");
  EXPECT_EQ(std::strlen(record.data() + 4164), 2047u);
  EXPECT_STREQ(record.data() + 6212, "two");
  EXPECT_EQ(record[8260], 1);
  EXPECT_EQ(valueAt<std::uint32_t>(record, 8264), 77u);

  const std::vector<char> few = analyzeHardwareRequest({DEV_VEXO2}, false, 0, {}, {}, {}, {});
  EXPECT_EQ(valueAt<std::int32_t>(few, 4), 0);
  EXPECT_EQ(valueAt<std::int32_t>(few, 64), 1);
}

std::vector<char> boardEntry(std::vector<char> record, std::size_t entry, std::uint32_t number, BoardTypes_t type,
                             std::int32_t cameraType, std::uint32_t cameras, std::uint32_t coding, bool shutter)
{
  char* at = record.data() + 24 * entry;
  putValue(
      putValue(putValue(putValue(putValue(putValue(at, number), static_cast<std::int32_t>(type)), cameraType), cameras),
               coding),
      shutter);
  return record;
}

TEST(HardwareAnalysis, ReportFillsBoardsPortsAndTheDeviceOverIP)
{
  std::vector<char> result(ANALYZE_HARDWARE_RESULT_SIZE);
  result = boardEntry(result, 0, 3, BOARD_AMVS, 5, 2, 0x3, false);
  result = boardEntry(result, 7, 9, BOARD_FIREWIRE, 6, 1, 0x1, true);
  // Port 1 present, busy, connected, no error, driver 2; port 3 present, with an error.
  const char port1[8] = {1, 1, 1, 0, 2, 0, 0, 0};
  const char port3[8] = {1, 0, 0, 1, 12, 0, 0, 0};
  std::memcpy(result.data() + 1152 + 8, port1, 8);
  std::memcpy(result.data() + 1152 + 24, port3, 8);
  putValue(result.data() + 1184, std::int32_t{DEV_T_BOX});
  putValue(result.data() + 1188, std::uint32_t{0xFFFFFF01});
  putValue(result.data() + 1192, std::uint32_t{8});

  Info info;
  info.addBoard(0, BOARD_AMPV, 1, 1, false);
  ASSERT_TRUE(takeHardwareReport(result, &info));
  ASSERT_EQ(info.getNumberOfBoards(), 2u);
  EXPECT_EQ(info.getBoardNumber(0), 3u);
  EXPECT_EQ(info.getCameraBitCoding(0), 0x3u);
  EXPECT_EQ(info.getBoardType(1), BOARD_FIREWIRE);
  EXPECT_TRUE(info.shutterAvailableForBoard(1));
  EXPECT_EQ(static_cast<int>(info.getCameraType(1)), 6);
  EXPECT_FALSE(info.existPort(0));
  EXPECT_TRUE(info.isPortBusy(1));
  EXPECT_EQ(info.getDriverType(1), DEV_VEXO2);
  EXPECT_TRUE(info.isErrorOnPort(3));
  EXPECT_EQ(info.getDeviceOverIP(), DEV_T_BOX);
  EXPECT_TRUE(info.isSlaveControllerPresent());
  EXPECT_EQ(info.getNumberTBoxADChannels(), 8u);

  // Without a trigger-list device the channels are not taken and no slave counts.
  putValue(result.data() + 1184, std::int32_t{DEV_VEXO2});
  Info other;
  ASSERT_TRUE(takeHardwareReport(result, &other));
  EXPECT_FALSE(other.isSlaveControllerPresent());
  EXPECT_EQ(other.getNumberTBoxADChannels(), 0u);
}

TEST(HardwareAnalysis, ImpossibleBoardFromTheServerIsRefused)
{
  std::vector<char> result(ANALYZE_HARDWARE_RESULT_SIZE);
  for (const auto& bad :
       {boardEntry(result, 0, 0, BOARD_AMVS, 0, 5, 0x1F, false), boardEntry(result, 0, 0, BOARD_AMVS, 0, 1, 0x1, true),
        boardEntry(result, 0, 0, static_cast<BoardTypes_t>(99), 0, 1, 0x1, false)})
  {
    Info info;
    EXPECT_FALSE(takeHardwareReport(bad, &info));
  }
}

TEST(Initialisation, RequestLayout)
{
  InitRequest request;
  request.p1 = true;
  request.p2 = 0x01020304;
  request.p4 = QStringLiteral("p4");
  request.cameras = {{1, 2}, {47, 3}};
  request.fgCameraType = 11;
  request.serialPort = 4;
  request.driverType = DEV_TOLVIK_HETERODYNE;
  request.p8 = QStringLiteral("p8");
  request.p9 = QStringLiteral("p9");
  request.p10 = QStringLiteral("p10");
  request.p11 = QStringLiteral("p11");
  request.p12 = true;
  request.setRowsAndCols = true;
  request.height = 1040;
  request.width = 1392;
  request.frameMode = 2;
  const std::vector<char> record = initRequest(request);
  ASSERT_EQ(record.size(), INIT_REQUEST_SIZE);
  EXPECT_EQ(record[0], 1);
  EXPECT_EQ(valueAt<std::uint32_t>(record, 4), 0x01020304u);
  EXPECT_STREQ(record.data() + 8, "p4");
  EXPECT_EQ(valueAt<std::uint32_t>(record, 2056), 1u);
  EXPECT_EQ(valueAt<std::uint32_t>(record, 2060), 2u);
  EXPECT_EQ(valueAt<std::uint32_t>(record, 2064), 47u);
  EXPECT_EQ(valueAt<std::uint32_t>(record, 2068), 3u);
  EXPECT_EQ(valueAt<std::uint32_t>(record, 2072), 0u);
  EXPECT_EQ(valueAt<std::uint32_t>(record, 3592), 2u);
  EXPECT_EQ(valueAt<std::int32_t>(record, 3596), 11);
  EXPECT_EQ(valueAt<std::uint32_t>(record, 3600), 4u);
  EXPECT_EQ(valueAt<std::int32_t>(record, 3604), 9);
  EXPECT_STREQ(record.data() + 3608, "p8");
  EXPECT_STREQ(record.data() + 5656, "p9");
  EXPECT_STREQ(record.data() + 7704, "p10");
  EXPECT_STREQ(record.data() + 9752, "p11");
  EXPECT_EQ(record[11800], 1);
  EXPECT_EQ(valueAt<std::int32_t>(record, 11804), 8);
  EXPECT_EQ(record[11808], 1);
  EXPECT_EQ(valueAt<std::uint32_t>(record, 11812), 1040u);
  EXPECT_EQ(valueAt<std::uint32_t>(record, 11816), 1392u);
  EXPECT_EQ(valueAt<std::int32_t>(record, 11820), 2);
}

TEST(Initialisation, ResultFields)
{
  std::vector<char> result(INIT_RESULT_SIZE);
  result[1] = 1;
  result[3] = 1;
  putValue(result.data() + 8, -1.5);
  putValue(result.data() + 16, 2.5);
  putValue(result.data() + 32, std::uint32_t{1392});
  putValue(result.data() + 36, std::uint32_t{1040});
  putValue(result.data() + 40, std::uint32_t{12});
  result[44] = 1;
  putValue(result.data() + 48, std::int32_t{1});
  putValue(result.data() + 52, std::uint32_t{0});
  putValue(result.data() + 56, std::uint32_t{100});
  putValue(result.data() + 68, std::uint32_t{2});
  putValue(result.data() + 72, std::uint32_t{700000});
  result[86] = 1;
  result[88] = 1;
  putValue(result.data() + 92, std::uint32_t{0x08040105});
  putValue(result.data() + 96, std::uint32_t{0x08040104});
  putValue(result.data() + 100, std::uint32_t{4});
  std::strcpy(result.data() + 104, "left");
  std::memset(result.data() + 104 + 2048, 'r', 2048); // unterminated
  result[32872] = 1;
  std::strcpy(result.data() + 32873, "uninitialized");
  result[34921] = 1;

  const InitResult init = takeInitResult(result, 18);
  EXPECT_TRUE(init.retroLight);
  EXPECT_FALSE(init.laser);
  EXPECT_TRUE(init.fp);
  EXPECT_EQ(init.lightFactor, -1.5);
  EXPECT_EQ(init.lightFactor50, 2.5);
  EXPECT_EQ(init.width, 1392u);
  EXPECT_EQ(init.height, 1040u);
  EXPECT_EQ(init.bitsPerPixel, 12u);
  EXPECT_TRUE(init.shutterAvailable);
  EXPECT_EQ(init.frameMode, 1);
  EXPECT_EQ(init.minShutter, Time(0, 100));
  EXPECT_EQ(init.extendedMaxShutter, Time(2, 700000));
  EXPECT_TRUE(init.fastSnap);
  EXPECT_TRUE(init.sequenceMode);
  EXPECT_FALSE(init.ringBuffer);
  EXPECT_EQ(init.requestedVersion, 0x08040105u);
  EXPECT_EQ(init.deviceVersion, 0x08040104u);
  EXPECT_EQ(init.adChannels, 4u);
  ASSERT_EQ(init.cameraIdentifiers.size(), 18);
  EXPECT_EQ(init.cameraIdentifiers[0], "left");
  EXPECT_EQ(init.cameraIdentifiers[1], QString(2048, QLatin1Char('r')));
  EXPECT_EQ(init.cameraIdentifiers[17], "");
  EXPECT_EQ(init.sensorIdentifier, "uninitialized");
  EXPECT_TRUE(init.loadOrSaveServer);

  result[32872] = 0;
  EXPECT_TRUE(takeInitResult(result, 2).cameraIdentifiers.isEmpty());
}

} // namespace
