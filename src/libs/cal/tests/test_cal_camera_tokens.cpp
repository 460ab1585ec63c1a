#include "KybCALImage.h"
#include "KybCalibration.h"

#include "token_identifier.h"
#include "token_info.h"

#include <gtest/gtest.h>

using Kyb::IndexIdentifier;
using Kyb::StageIdentifier;
using Kyb::TokenInfo;
using Kyb::Value;
using Kyb::Cal::Calibration;
using Kyb::Cal::Camera;
using Kyb::Cal::CalNS::CameraTokenInterface;

namespace
{
class CalCameraTokens : public ::testing::Test
{
protected:
  static void SetUpTestSuite() { CameraTokenInterface::fillNameTable(); }

  Value value(const Camera& camera, const char* name, const IndexIdentifier& index = IndexIdentifier::NO_INDEX,
              StageIdentifier stage = StageIdentifier(StageIdentifier::NO_STAGE))
  {
    return camera.getTokenInterface()->getValue(QString::fromUtf8(name), index, stage);
  }

  static QString key(const Value& v) { return v.getTranslatedString().getValue(); }
};
} // namespace

TEST_F(CalCameraTokens, StatusDependsOnFeatureBlockedAndBundled)
{
  const struct
  {
    bool feature, blocked, bundled;
    const char* text;
  } cases[] = {{true, true, true, "feature blocked"},
               {true, false, true, "feature bundled"},
               {true, false, false, "feature not bundled"},
               {false, true, false, "blocked"},
               {false, false, true, "not blocked"}};
  for (const auto& c : cases)
  {
    Camera camera(nullptr);
    camera.setFeature(c.feature);
    camera.setFeatureBundled(c.bundled);
    camera.setBlocked(c.blocked);
    EXPECT_EQ(key(value(camera, "status")), c.text);
  }
  // Bundled while no feature camera does not count once it becomes one.
  Camera camera(nullptr);
  camera.setFeatureBundled(true);
  camera.setFeature(true);
  EXPECT_EQ(key(value(camera, "status")), "feature not bundled");
}

TEST_F(CalCameraTokens, ModelTexts)
{
  const struct
  {
    unsigned long bits;
    const char* text;
    bool translated;
  } cases[] = {
      {0x3FF, "a123 b12 e12", true},
      {0x3DF, "a12 b12 e12", true},
      {0x3CF, "a1 b12 e12", true},
      {0x3C7, "b12 e12", true},
      {0x33F, "a123 e12", true},
      {0x31F, "a12 e12", true},
      {0x30F, "a1 e12", true},
      {0x307, "e12", true},
      {0x007, "none", true},
      {0x000, "fixed", true},
      {0x01F, "C X0 Y0 A12", false},
      // c, x0, y0, a1, a3, b2, e1
      {0x1AF, "C X0 Y0 A13 B2 E1", false},
      {0x2A0, "A3 B2 E2", false},
      {0x030, "A23", false},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.text);
    Camera camera(nullptr);
    camera.setModel(std::bitset<Camera::MODEL_BITS>(c.bits));
    const Value model = value(camera, "model");
    EXPECT_EQ(c.translated ? key(model) : model.getString(), c.text);
  }
}

TEST_F(CalCameraTokens, NumbersComeFromTheOrientationAndItsErrors)
{
  Camera camera(nullptr);
  camera.setPixelSize(6.45);
  camera.setLense(12.0);
  camera.setImageSize(1280, 1024);
  Kyb::Cal::InternalOrientation io;
  io.c = 2000.5;
  io.a3 = 1e-12;
  Kyb::Cal::InternalOrientation error;
  error.c = 0.5;
  error.e2 = 3e-6;
  camera.setOrientation(io);
  camera.setOrientationError(error);
  EXPECT_DOUBLE_EQ(value(camera, "ps").getDouble(), 0.00645);
  EXPECT_EQ(value(camera, "fl").getDouble(), 12.0);
  EXPECT_EQ(value(camera, "iw").getInt(), 1280);
  EXPECT_EQ(value(camera, "c").getDouble(), 2000.5);
  EXPECT_EQ(value(camera, "a3").getDouble(), 1e-12);
  EXPECT_EQ(value(camera, "dc").getDouble(), 0.5);
  EXPECT_EQ(value(camera, "de2").getDouble(), 3e-6);
  EXPECT_EQ(value(camera, "r0").getDouble(), 250.0);
  EXPECT_FALSE(value(camera, "is_eval_image_group").getTranslatedBool().getValue());
}

TEST_F(CalCameraTokens, FrameModes)
{
  const char* keys[] = {"full", "binning2x2", "binning4x4", "partial"};
  Camera camera(nullptr);
  for (unsigned int mode = 0; mode < 4; ++mode)
  {
    camera.setCompressionMode(static_cast<Camera::CompressionMode_t>(mode));
    EXPECT_EQ(key(value(camera, "frame_mode")), keys[mode]);
  }
  EXPECT_EQ(value(camera, "frame_mode").getTranslatedString().getTranslation(), "partial image");
  camera.setCompressionMode(static_cast<Camera::CompressionMode_t>(7));
  EXPECT_EQ(value(camera, "frame_mode").getType(), Value::VALUE_INVALID);
}

TEST_F(CalCameraTokens, RequestsThatDoNotFitAreInvalidOrUnknown)
{
  Calibration calibration("a.cal");
  auto* camera = new Camera(&calibration);
  new Camera(&calibration);
  EXPECT_EQ(value(*camera, "cam_id").getInt(), 1);
  EXPECT_EQ(value(*camera, "cam_id", IndexIdentifier::NO_INDEX, StageIdentifier(0)).getType(), Value::VALUE_INVALID);
  EXPECT_EQ(value(*camera, "num_img", IndexIdentifier(0)).getType(), Value::VALUE_INVALID);
  EXPECT_EQ(value(*camera, "x").getType(), Value::VALUE_UNKNOWN);
  // Indexed names go to the images; this camera has none.
  EXPECT_EQ(value(*camera, "x", IndexIdentifier(5)).getType(), Value::VALUE_INVALID);
  EXPECT_EQ(value(*camera, "selected", IndexIdentifier(0)).getType(), Value::VALUE_INVALID);

  const Camera free(nullptr);
  EXPECT_EQ(value(free, "cam_id").getType(), Value::VALUE_INVALID);
}

TEST_F(CalCameraTokens, TokenListStartsWithSelectionAndKeepsTheFormatKeys)
{
  std::vector<TokenInfo> tokens;
  Camera::getAllElementTokens(&tokens);
  ASSERT_EQ(tokens.size(), 34u);
  EXPECT_EQ(tokens[0].token, TokenInfo::getSelectedInfo().token);
  EXPECT_EQ(tokens[1].token, "1.0cam_id");
  EXPECT_EQ(tokens[7].token, QString::fromUtf8("1.1[\u00B5m]ps"));
  EXPECT_EQ(tokens[7].token.at(4).unicode(), 0x00B5);
  EXPECT_EQ(tokens[12].token, "1.3c");
  EXPECT_EQ(tokens[12].category, TokenInfo::CAT_RESULTS);
  EXPECT_EQ(tokens[33].token, "frame_mode");
  for (const TokenInfo& token : tokens)
    EXPECT_FALSE(token.has_index);
}

TEST_F(CalCameraTokens, IndexedRequestsGoToTheImageAtThatIndex)
{
  Kyb::Cal::InitLibrary();
  Camera camera(nullptr);
  new Kyb::Cal::Image(&camera);
  auto* second = new Kyb::Cal::Image(&camera);
  second->setSelected(true);
  second->setFileName("second.tif");
  EXPECT_TRUE(value(camera, "selected", IndexIdentifier(1)).getTranslatedBool().getValue());
  EXPECT_FALSE(value(camera, "selected", IndexIdentifier(0)).getTranslatedBool().getValue());
  EXPECT_EQ(value(camera, "fn", IndexIdentifier(1)).getString(), "second.tif");
  EXPECT_EQ(value(camera, "fn", IndexIdentifier(2)).getType(), Value::VALUE_INVALID);
  EXPECT_EQ(value(camera, "fn", IndexIdentifier(0, 1)).getType(), Value::VALUE_INVALID);
  EXPECT_EQ(value(camera, "fn").getType(), Value::VALUE_UNKNOWN);
}
