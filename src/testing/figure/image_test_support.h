#pragma once

// Doubles for drawing image data in tests.

#include "fig_transformation.h"
#include "recording_painter.h"

#include "kyb_color.h"
#include "kyb_font.h"

#include <vector>

namespace Kyb::Fig2::Testing
{
// Projects (x, y, z) straight onto the image point (x, y).
class PlanarTransformation : public Kyb::Fig2::Transformation
{
public:
  PlanarTransformation() : Transformation(CAMERA) {}
  Transformation* copy() const override { return new PlanarTransformation(*this); }
  Kyb::Transformation getTransformation() const override { return {}; }
  bool computeImagePoint(const BaVec3d<double>& p, BaVec2d<double>* out) const override
  {
    *out = {p.x, p.y};
    return true;
  }
  bool computeImagePoints(const BaVec3d<double>& a, const BaVec3d<double>& b, BaVec2d<double>* outA,
                          BaVec2d<double>* outB) const override
  {
    return computeImagePoint(a, outA) && computeImagePoint(b, outB);
  }
};

// Records, beside the calls, the font and colour of every text.
class TextRecordingPainter : public RecordingPainter
{
public:
  struct Text
  {
    Kyb::Font font;
    Kyb::Color color;
  };

  void drawText(const Kyb::BaVec2d<double>& position, const Kyb::Font& font, const QString& text,
                const Kyb::Color& color, const Rotation& rotation) override
  {
    RecordingPainter::drawText(position, font, text, color, rotation);
    m_texts.push_back({font, color});
  }

  const std::vector<Text>& getTexts() const { return m_texts; }

private:
  std::vector<Text> m_texts;
};
} // namespace Kyb::Fig2::Testing
