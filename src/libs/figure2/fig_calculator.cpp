#include "fig_calculator.h"

#include "kyb_error.h"
#include "kyb_font.h"

#include <atomic>

namespace Kyb::Fig2
{
namespace
{
// Layout code on worker threads reads the instance while the GUI installs it.
std::atomic<const Calculator*> s_instance{nullptr};
} // namespace

Calculator::Calculator(double screenDPI) : m_screenDPI(screenDPI)
{
  const Calculator* current = s_instance.load();
  if (current != nullptr && current != DummyCalculator::getStandBy())
    Kyb::progError("Kyb::Fig2::Calculator::Calculator", "fig_calculator", __LINE__, "Multiple instances not allowed");
  s_instance.store(this);
}

Calculator::Calculator(double screenDPI, StandBy) : m_screenDPI(screenDPI) {}

Calculator::~Calculator()
{
  const Calculator* self = this;
  s_instance.compare_exchange_strong(self, DummyCalculator::getStandBy());
}

double Calculator::getFontAscent(const Kyb::Font&) const
{
  return 0.0;
}

double Calculator::getFontDescent(const Kyb::Font&) const
{
  return 0.0;
}

const Calculator* Calculator::getInstance()
{
  const Calculator* current = s_instance.load();
  return current != nullptr ? current : DummyCalculator::getStandBy();
}

double Calculator::getFontHeight(const Kyb::Font& font) const
{
  return getTextSize(font, QStringLiteral("Test123")).y;
}

DummyCalculator::DummyCalculator() : Calculator(1.0) {}

DummyCalculator::DummyCalculator(StandByTag) : Calculator(1.0, StandBy{}) {}

DummyCalculator::~DummyCalculator() = default;

BaVec2d<double> DummyCalculator::getTextSize(const Kyb::Font&, const QString&) const
{
  return {1.0, 1.0};
}

BaVec2d<double> DummyCalculator::getRichTextSize(const Kyb::Font&, const QString&, BaVec2d<double>* offset) const
{
  if (offset != nullptr)
    *offset = {0.0, 0.0};
  return {1.0, 1.0};
}

const DummyCalculator* DummyCalculator::getStandBy()
{
  // Leaked on purpose: layout may still measure during static destruction.
  static const DummyCalculator* standBy = new DummyCalculator(StandByTag{});
  return standBy;
}

} // namespace Kyb::Fig2
