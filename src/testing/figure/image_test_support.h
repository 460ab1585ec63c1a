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

#include "fig_image_data.h"
#include "fig_token_interface.h"

#include <map>
#include <memory>

namespace Kyb::Fig2::Testing
{
// A figure token interface that holds image data by token and counts the
// images fetched and not yet released.
class FakeImageTokens : public FigureTokenInterface
{
public:
  // Takes ownership.
  void setImage(const QString& token, ImageData* data) { m_images[token].reset(data); }
  void setModifiedCounter(const QString& token, unsigned int counter) { m_counters[token] = counter; }
  int getOpenImages() const { return m_open; }

  void getTokens(std::vector<Kyb::TokenInfo>*) const override {}
  Kyb::Value getValue(QString, const Kyb::IndexIdentifier&, const Kyb::StageIdentifier&) const override
  {
    return Kyb::Value::UNKNOWN;
  }
  std::uint32_t getModifiedCounter(const QString& name) const override
  {
    const auto found = m_counters.find(name);
    return found == m_counters.end() ? 0 : found->second;
  }
  const ImageData* getImage(const QString& name) const override
  {
    const auto found = m_images.find(name);
    if (found == m_images.end())
      return nullptr;
    ++m_open;
    return found->second.get();
  }
  void releaseImage(const QString&) const override { --m_open; }
  const ChartData* getChart(const QString&) const override { return nullptr; }
  void releaseChart(const QString&) const override {}
  const SnapshotData* getSnapshot(const QString&) const override { return nullptr; }
  void releaseSnapshot(const QString&) const override {}

private:
  std::map<QString, std::unique_ptr<ImageData>> m_images;
  std::map<QString, std::uint32_t> m_counters;
  mutable int m_open = 0;
};
} // namespace Kyb::Fig2::Testing
