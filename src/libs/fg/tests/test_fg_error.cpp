#include "KybGrabber.h"
#include "fg_online_tracker.h"
#include "fg_sensor_controller.h"
#include "fg_software_trigger.h"
#include "kyb_error.h"

#include "result_code_list_golden.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <climits>

namespace
{
struct TranslationCase
{
  std::int32_t code;
  bool brief;
  const char* expected; // entries in logging order
};

QString translated(const Kyb::Grabber& grabber, std::int32_t code, bool brief)
{
  Kyb::ErrorLog log(true);
  testing::internal::CaptureStdout();
  grabber.translateResultCode(code, &log, brief);
  testing::internal::GetCapturedStdout();
  return log.getLog();
}

class ResultCodeTranslation : public testing::TestWithParam<TranslationCase>
{};

TEST_P(ResultCodeTranslation, LogsTheExpectedEntries)
{
  const Kyb::Grabber grabber;
  const TranslationCase& c = GetParam();
  EXPECT_EQ(translated(grabber, c.code, c.brief).toStdString(), c.expected) << "code " << c.code;
}

INSTANTIATE_TEST_SUITE_P(
    Codes, ResultCodeTranslation,
    testing::Values(
        TranslationCase{0, false, "(0) detailed error description was not set\ninternal errorcode: 0"},
        TranslationCase{0, true, "(0) detailed error description was not set\ninternal errorcode: 0"},
        TranslationCase{23, false, "(23) can't set new image timeout period!\ninternal errorcode: 23"},
        TranslationCase{23, true, "internal errorcode: 23"},
        TranslationCase{20, true, "(20) frame grabber device driver software too old2!!\ninternal errorcode: 20"},
        TranslationCase{12, false, "(12) can't close frame grabber deive!\ninternal errorcode: 12"},
        TranslationCase{178, false, "(178) old pcdig camera hardware not longer supported!\ninternal errorcode: 178"},
        TranslationCase{185, true, "(185) old pcdig camera hardware not longer supported!\ninternal errorcode: 185"},
        TranslationCase{184, false, "(184) No live video counter implemented\ninternal errorcode: 184"},
        TranslationCase{1273, true,
                        "(1273) ethernet plug and play event  occured. don't disconnect or connect any devices\n"
                        "internal errorcode: 1273"},
        TranslationCase{1294, false, "(1294) wrong/no camera device driver installed\ninternal errorcode: 1294"},
        TranslationCase{196609, true, "internal errorcode: 196609"},
        TranslationCase{196609, false, "(196609) communication with sensor controller has failed."},
        TranslationCase{196613, false, "(196613) internal sensor controller error code: 196613"},
        TranslationCase{196618, false,
                        "(196618) sensor controller version does not match. please update the sensor controller."},
        TranslationCase{65536, false, "(65536) snap failed."},
        TranslationCase{65544, false, "(65544) hardware trigger is not available."},
        TranslationCase{65550, false, "(65550) internal tracker error code: 65550"},
        TranslationCase{131072, false, "(131072) software trigger mode is active already."},
        TranslationCase{131073, false, "(131073) internal software trigger error code: 131073"},
        TranslationCase{65536, true, "internal errorcode: 65536"}));

TEST(ResultCodeTranslation, CodesNoStepKnowsAreUnknownErrorsWithoutSecondEntry)
{
  const Kyb::Grabber grabber;
  for (const std::int32_t code : {1,   2,   186, 199, 218, 219,  227,  230,  232,   239, 248,     288,     299,
                                  303, 309, 313, 319, 323, 1239, 1248, 1295, 65535, -1,  INT_MIN, 0x40000, 0x7FFF0001})
    EXPECT_EQ(translated(grabber, code, false), QString("(%1) unknown error.").arg(code)) << "code " << code;
}

TEST(ResultCodeTranslation, KeepsEarlierEntriesOfTheLog)
{
  const Kyb::Grabber grabber;
  Kyb::ErrorLog log(false);
  log << "earlier" << Kyb::END_LOG;
  testing::internal::CaptureStdout();
  grabber.translateResultCode(7, &log, false);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(log.getLog(), "internal errorcode: 7\n(7) image snap failed!\nearlier");
}

TEST(ResultCodeTranslation, PrintsTheMarkerLineBeforeLogging)
{
  const Kyb::Grabber grabber;
  Kyb::ErrorLog log;
  testing::internal::CaptureStdout();
  grabber.translateResultCode(-42, &log, true);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_TRUE(out.starts_with("Kyb::Grabber::translateResultCode(")) << out;
  EXPECT_TRUE(out.ends_with("): fg_error: Internal error: to be sure for grep-script! Error code: -42\n")) << out;
}

TEST(ResultCodeList, IsTheWholeVocabularyInListOrder)
{
  const QString list = Kyb::Grabber::giveListOfResultCodes();
  const QString golden = QString::fromUtf8(resultCodeListGolden);
  // Compare line by line first, so that a failure names the first wrong line.
  const QStringList lines = list.split('\n');
  const QStringList goldenLines = golden.split('\n');
  for (qsizetype i = 0; i < std::min(lines.size(), goldenLines.size()); ++i)
    ASSERT_EQ(lines[i].toStdString(), goldenLines[i].toStdString()) << "line " << i;
  EXPECT_EQ(list, golden);
}

TEST(ResultCodeList, CommandVocabulariesKeepTheirOwnOrderAndEnds)
{
  const QString tracker = Kyb::FG::OnlineTrackerCommands::getAllResultCodes();
  EXPECT_LT(tracker.indexOf("65545: client result notification failed."),
            tracker.indexOf("65544: hardware trigger is not available."));
  EXPECT_TRUE(tracker.endsWith("65549: cannot start without reference images.\n\n"));
  EXPECT_EQ(Kyb::FG::SoftwareTriggerCommands::getAllResultCodes(),
            "131072: software trigger mode is active already.\n\n");
  const QString controller = Kyb::FG::SensorControllerCommands::getAllResultCodes();
  EXPECT_TRUE(controller.startsWith("196609: communication with sensor controller has failed.\n\n196610: "));
  EXPECT_TRUE(controller.contains("master sensor controller version.196615: "));
  EXPECT_FALSE(controller.contains("196613"));
}

} // namespace
