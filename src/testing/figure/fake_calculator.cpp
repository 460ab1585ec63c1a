#include "fake_calculator.h"

namespace Kyb::Fig2::Testing
{
FakeCalculator::FakeCalculator(const BaVec2d<double>& defaultSize, double screenDPI)
    : Calculator(screenDPI),
      m_defaultSize(defaultSize)
{}

FakeCalculator::~FakeCalculator() = default;

BaVec2d<double> FakeCalculator::getTextSize(const Kyb::Font&, const QString& text) const
{
  const auto found = m_sizes.find(text);
  if (found != m_sizes.end())
    return found->second;
  if (m_characterWidth > 0.0)
    return {m_characterWidth * double(text.size()), m_defaultSize.y};
  return m_defaultSize;
}

BaVec2d<double> FakeCalculator::getRichTextSize(const Kyb::Font& font, const QString& richText,
                                                BaVec2d<double>* offset) const
{
  if (offset != nullptr)
    *offset = m_offset;
  return getTextSize(font, richText);
}

} // namespace Kyb::Fig2::Testing
