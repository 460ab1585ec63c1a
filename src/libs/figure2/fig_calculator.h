#pragma once

#include "fig_global.h"

#include "BaVec2d.h"

#include <QString>

namespace Kyb
{
class Font;

namespace Fig2
{
// Font metrics of the figure layout, in millimetres of the figure page. The
// figure view installs the real calculator; until then a stand-by measures
// every text as 1 x 1 mm. Measuring may be called from any thread.
class KYBFIGURE2_EXPORT Calculator
{
public:
  // Registers the new calculator; a second real calculator is a programming error.
  explicit Calculator(double screenDPI);
  Calculator(const Calculator& other) = default;
  Calculator& operator=(const Calculator& other) = default;
  // Makes the stand-by calculator the instance again.
  virtual ~Calculator();

  virtual BaVec2d<double> getTextSize(const Kyb::Font& font, const QString& text) const = 0;
  // With an offset pointer, it receives the top-left corner of the inked area.
  virtual BaVec2d<double> getRichTextSize(const Kyb::Font& font, const QString& richText,
                                          BaVec2d<double>* offset = nullptr) const = 0;
  virtual double getFontAscent(const Kyb::Font& font) const;
  virtual double getFontDescent(const Kyb::Font& font) const;

  // Never null: the stand-by calculator when no other is installed.
  static const Calculator* getInstance();

  double getFontHeight(const Kyb::Font& font) const;
  double getScreenDPI() const { return m_screenDPI; }
  double getScreenPixelSizeMM() const { return 25.4 / m_screenDPI; }

protected:
  struct StandBy
  {};
  // Constructs without registering: only for the stand-by calculator.
  Calculator(double screenDPI, StandBy);

private:
  double m_screenDPI;
};

// The stand-by calculator: every text is 1 x 1 mm, ascent and descent are 0.
class KYBFIGURE2_EXPORT DummyCalculator : public Calculator
{
public:
  DummyCalculator();
  ~DummyCalculator() override;

  BaVec2d<double> getTextSize(const Kyb::Font& font, const QString& text) const override;
  BaVec2d<double> getRichTextSize(const Kyb::Font& font, const QString& richText,
                                  BaVec2d<double>* offset = nullptr) const override;

  // The process-wide stand-by instance (DPI 1.0); it is never destroyed.
  static const DummyCalculator* getStandBy();

private:
  struct StandByTag
  {};
  explicit DummyCalculator(StandByTag);
};

} // namespace Fig2
} // namespace Kyb
