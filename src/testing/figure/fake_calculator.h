#pragma once

#include "fig_calculator.h"

#include "kyb_font.h"

#include <QString>

#include <map>

namespace Kyb::Fig2::Testing
{
// A font-metric calculator with known sizes: a table of texts, a default size
// for all others, a settable DPI. Installed while it lives; its destruction
// brings the stand-by calculator back.
class FakeCalculator : public Calculator
{
public:
  explicit FakeCalculator(const BaVec2d<double>& defaultSize = {1.0, 1.0}, double screenDPI = 100.0);
  ~FakeCalculator() override;

  void setTextSize(const QString& text, const BaVec2d<double>& size) { m_sizes[text] = size; }
  // Every text measures its number of characters times this width, at the default height.
  void setCharacterWidth(double width) { m_characterWidth = width; }
  void setRichTextOffset(const BaVec2d<double>& offset) { m_offset = offset; }

  BaVec2d<double> getTextSize(const Kyb::Font& font, const QString& text) const override;
  BaVec2d<double> getRichTextSize(const Kyb::Font& font, const QString& richText,
                                  BaVec2d<double>* offset = nullptr) const override;

private:
  BaVec2d<double> m_defaultSize;
  double m_characterWidth = 0.0;
  BaVec2d<double> m_offset{0.0, 0.0};
  std::map<QString, BaVec2d<double>> m_sizes;
};

} // namespace Kyb::Fig2::Testing
