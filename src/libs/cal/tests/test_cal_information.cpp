#include "KybCalibration.h"

#include <gtest/gtest.h>

#include "io_istream.h"
#include "io_ostream.h"
#include "io_stream.h"
#include "kyb_unit.h"
#include "token_value.h"

#include <limits>
#include <sstream>

using Kyb::Time;
using Kyb::Value;
using Kyb::Cal::Information;

namespace
{
constexpr double NOT_SET = std::numeric_limits<double>::max();

Information filled()
{
  Information info;
  info.setObjectInfo(Kyb::Cal::OBJ_CROSS2, QStringLiteral("Cross A"), 371, {1000.0, 700.0}, 20.5, 11.5);
  info.setParameterInfo(Time(1700000000, 250), 2, true, false, 12.0, 21.0);
  return info;
}

Value token(const Information& info, const char* name)
{
  return info.getValue(QStringLiteral("p_"), QStringLiteral("p_") + QLatin1String(name));
}
} // namespace

TEST(CalInformation, NewRecordIsEmptyAndEveryTokenInvalid)
{
  const Information info;
  EXPECT_FALSE(info.hasData());
  EXPECT_EQ(info.getNumberOfCameras(), 0xFFFFFFFFu);
  EXPECT_EQ(info.getObjectTypeName(), QStringLiteral("unknown"));
  EXPECT_EQ(info.getObjectIdentifier(), -1);
  EXPECT_EQ(info.getResidual(), NOT_SET);
  std::vector<Kyb::TokenInfo> tokens;
  Information::getTokens(QString(), Kyb::TokenInfo::CAT_INFO, &tokens);
  ASSERT_EQ(tokens.size(), 23u);
  for (const Kyb::TokenInfo& t : tokens)
    EXPECT_EQ(info.getValue(QString(), t.token), Value::INVALID) << t.token.toStdString();
}

TEST(CalInformation, HasDataNeedsScalesAndCameraCount)
{
  Information info;
  info.setObjectInfo(Kyb::Cal::OBJ_PANEL, QStringLiteral("p"), {100.0}, 20.0, 0.0);
  EXPECT_FALSE(info.hasData());
  info.setParameterInfo(Time(), 2, false, false, 12.0, 20.0);
  EXPECT_TRUE(info.hasData());
}

TEST(CalInformation, TokenValues)
{
  const Information info = filled();
  EXPECT_EQ(token(info, "cal_num_scales"), Value(2u));
  EXPECT_EQ(token(info, "cal_num_cameras"), Value(2u));
  EXPECT_EQ(token(info, "cal_residual"), Value::INVALID);
  EXPECT_EQ(token(info, "cal_temp"), Value(21.0, &Kyb::uTemp));
  EXPECT_EQ(token(info, "cal_lense"), Value(12.0, &Kyb::uLength));
  EXPECT_EQ(token(info, "cal_exp_coeff"), Value(11.5, nullptr));
  EXPECT_EQ(token(info, "cal_obj_id"), Value(371));
  EXPECT_EQ(token(info, "cal_obj_type"), Value(QStringLiteral("cross2")));
  EXPECT_EQ(token(info, "cal_obj_name"), Value(QStringLiteral("Cross A")));
  EXPECT_EQ(token(info, "cal_retro"), Value(true));
  EXPECT_EQ(token(info, "cal_quick"), Value(false));
  EXPECT_EQ(token(info, "cal_time"), Value(Time(1700000000, 250).getTimeString(false)));
}

TEST(CalInformation, MissingNumbersAreInvalid)
{
  struct Case
  {
    double lense;
    double temperature;
    bool lenseValid;
    bool temperatureValid;
  };
  const Case cases[] = {{0.0, 2147483647.0, false, false},
                        {-1.0, -300.0, false, false},
                        {12.0, -273.15, true, true},
                        {NOT_SET, NOT_SET, false, false}};
  for (const Case& c : cases)
  {
    Information info = filled();
    info.setParameterInfo(Time(), 2, false, false, c.lense, c.temperature);
    EXPECT_EQ(token(info, "cal_lense") != Value::INVALID, c.lenseValid) << c.lense;
    EXPECT_EQ(token(info, "cal_temp") != Value::INVALID, c.temperatureValid) << c.temperature;
  }
}

TEST(CalInformation, DepthAndHeightRanges)
{
  Information info = filled();
  EXPECT_EQ(token(info, "cal_sensor_depth"), Value::INVALID);
  info.setVolumeInfo(300.0, 200.0, -120.0, 80.0);
  info.setQualityInfo(0.1, 0.2, -30.0, 50.0);
  EXPECT_EQ(token(info, "cal_sensor_depth"), Value(200.0, &Kyb::uLength));
  EXPECT_EQ(token(info, "cal_var_height"), Value(80.0, &Kyb::uLength));
  EXPECT_EQ(token(info, "cal_sensor_width"), Value(300.0, &Kyb::uLength));
  EXPECT_EQ(token(info, "cal_min_angle"), Value(0.1, &Kyb::uAngle));
}

TEST(CalInformation, BrightnessAndSnapModeTexts)
{
  Information info = filled();
  info.setSensorBrightness(static_cast<Information::Brightness_t>(5));
  EXPECT_EQ(token(info, "cal_light_intensity"), Value::UNKNOWN);
  EXPECT_TRUE(Information::getBrightnessInfo(static_cast<Information::Brightness_t>(5)).isEmpty());
  info.setSensorBrightness(Information::BRIGHTNESS_50);
  EXPECT_EQ(token(info, "cal_light_intensity"),
            Value(Value::TranslatedString(QStringLiteral("50%"), QStringLiteral("50% brightness"))));
  info.setSnapModeInfo(Information::DOUBLE_SNAP, true);
  EXPECT_EQ(token(info, "cal_snap_mode"),
            Value(Value::TranslatedString(QStringLiteral("double_snap"), QStringLiteral("double snap"))));
}

TEST(CalInformation, IsTokenNeedsThePrefixAndAnExactName)
{
  EXPECT_TRUE(Information::isToken(QStringLiteral("info."), QStringLiteral("info.cal_temp")));
  EXPECT_FALSE(Information::isToken(QStringLiteral("info."), QStringLiteral("cal_temp")));
  EXPECT_FALSE(Information::isToken(QStringLiteral("info."), QStringLiteral("info.cal_tempx")));
  const Information empty;
  EXPECT_EQ(empty.getValue(QString(), QStringLiteral("nothing")), Value::UNKNOWN);
}

TEST(CalInformation, SettersRaiseTheCounterOnceAndCopiesKeepIt)
{
  Information info;
  const std::uint32_t start = info.getModifiedCounter(QString());
  info.setResultInfo(1.0, 2.0, 3.0);
  info.setCameraIdentifier(true, {QStringLiteral("a")});
  info.setTolvikSensorStatus(Kyb::TolvikSensorStatus());
  EXPECT_EQ(info.getModifiedCounter(QString()), start + 3);
  const Information copy(info);
  EXPECT_EQ(copy.getModifiedCounter(QString()), start + 3);
  info.setObjectInfo(Kyb::Cal::OBJ_PANEL, QString(), 370, {}, 0.0, 0.0);
  EXPECT_EQ(info.getModifiedCounter(QString()), start + 4);
}

namespace
{
std::string saved(const Information& info)
{
  std::ostringstream bytes;
  Kyb::IO::OutStream out(&bytes, false, QStringLiteral("KybCalInfo"), 1);
  info.save(&out);
  out.close();
  return bytes.str();
}

Information loaded(const std::string& bytes)
{
  std::istringstream in(bytes);
  Kyb::IO::InStream stream(&in, true, 1);
  Information info;
  info.load(&stream);
  return info;
}
} // namespace

TEST(CalInformation, BlockRoundTrip)
{
  Information info = filled();
  info.setResultInfo(0.02, 0.03, 0.5);
  info.setVolumeInfo(1.0, 2.0, -3.0, 4.0);
  info.setQualityInfo(5.0, 6.0, -7.0, 8.0);
  Kyb::TolvikSensorStatus status;
  status.flagA = true;
  status.wordA = 77;
  status.valueB = -4;
  status.flagC = false;
  info.setTolvikSensorStatus(status);
  info.setCameraIdentifier(true, {QStringLiteral("left"), QStringLiteral("right")});
  info.setSensorBrightness(Information::BRIGHTNESS_100);
  info.setSnapModeInfo(Information::DOUBLE_SNAP, true);
  const Information back = loaded(saved(info));
  EXPECT_EQ(back.getObjectIdentifier(), 371);
  EXPECT_EQ(back.getScales(), info.getScales());
  EXPECT_EQ(back.getTime(), info.getTime());
  EXPECT_EQ(back.getMaxHeight(), 8.0);
  EXPECT_EQ(back.getTolvikSensorStatus().wordA, 77u);
  EXPECT_EQ(back.getTolvikSensorStatus().valueB, -4);
  EXPECT_FALSE(back.getTolvikSensorStatus().flagC);
  std::vector<QString> ids;
  EXPECT_TRUE(back.getCameraIdentifier(&ids));
  EXPECT_EQ(ids, (std::vector<QString>{QStringLiteral("left"), QStringLiteral("right")}));
  EXPECT_EQ(back.getSensorBrightness(), Information::BRIGHTNESS_100);
  EXPECT_EQ(back.getReferenceSnapMode(), Information::DOUBLE_SNAP);
  EXPECT_TRUE(back.getMovementCheck());
}

namespace
{
// The first fields of every block version: type, name, [identifier], scales,
// temperatures, time, cameras, lens, flags and the eleven figures.
void writeCommonHead(Kyb::IO::OutStream& out, bool withIdentifier)
{
  out.writeUInt(Kyb::Cal::OBJ_CROSS);
  out.writeString(QStringLiteral("old"));
  if (withIdentifier)
    out.writeInt(380);
  out.writeUInt(1);
  out.writeDouble(500.0);
  out.writeDouble(20.0);
  out.writeDouble(0.1);
  out.writeUInt(10);
  out.writeUInt(20);
  out.writeUInt(2);
  out.writeDouble(19.0);
  out.writeDouble(8.0);
  out.writeBool(false);
  out.writeBool(true);
  for (int i = 0; i < 11; ++i)
    out.writeDouble(i);
}

std::string versionOneBlock(std::uint32_t version)
{
  std::ostringstream bytes;
  Kyb::IO::OutStream out(&bytes, false, QStringLiteral("KybCalInfo"), 1);
  out.beginBlock(4 + Kyb::IO::Stream::sizeOf(QStringLiteral("old")) + 4 + 8 + 16 + 8 + 4 + 16 + 2 + 88, version);
  writeCommonHead(out, false);
  out.endBlock();
  out.close();
  return bytes.str();
}
} // namespace

TEST(CalInformation, OldBlockKeepsClearedValuesOfMissingFields)
{
  const Information back = loaded(versionOneBlock(1));
  EXPECT_EQ(back.getObjectName(), QStringLiteral("old"));
  EXPECT_EQ(back.getObjectIdentifier(), -1);
  EXPECT_EQ(back.getNumberOfCameras(), 2u);
  EXPECT_TRUE(back.isQuickCalibration());
  EXPECT_EQ(back.getMaxHeight(), 10.0);
  EXPECT_EQ(back.getTolvikSensorStatus().valueA, 20);
  EXPECT_TRUE(back.getTolvikSensorStatus().flagC);
  EXPECT_EQ(back.getSensorBrightness(), Information::NO_BRIGHTNESS_CONTROL);
  EXPECT_FALSE(back.getMovementCheck());
}

TEST(CalInformation, NewerBlockIsRefused)
{
  std::string bytes = versionOneBlock(6);
  try
  {
    loaded(bytes);
    FAIL() << "no exception";
  }
  catch (const Kyb::IO::StreamException& e)
  {
    EXPECT_EQ(e.getText(), QStringLiteral("invalid info block"));
  }
}

TEST(CalInformation, HugeCountEndsAtTheBlockEnd)
{
  std::ostringstream bytes;
  Kyb::IO::OutStream out(&bytes, false, QStringLiteral("KybCalInfo"), 1);
  out.beginBlock(4 + Kyb::IO::Stream::sizeOf(QString()) + 4 + 8, 1);
  out.writeUInt(0);
  out.writeString(QString());
  out.writeUInt(0xFFFFFFFFu);
  out.writeDouble(1.0);
  out.endBlock();
  out.close();
  EXPECT_THROW(loaded(bytes.str()), Kyb::IO::StreamException);
}
