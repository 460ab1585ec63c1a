// Figure pages rendered onto images: positions and colours where the
// elements put them.
#include "fig_area.h"
#include "fig_figure.h"
#include "fig_logo.h"
#include "fig_polygon.h"
#include "fig_token_interface.h"
#include "image_painter.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Kyb::Fig2;

namespace
{
constexpr double PIXELS_PER_MM = 4.0;

template <typename T>
T* area(double x, double y, double w, double h, const Kyb::Color& fill)
{
  auto* element = new T;
  element->setOrigin({x, y});
  element->setSize({w, h});
  element->setBackground(FillStyle(fill));
  element->setBorder(LineStyle::null);
  return element;
}

class FigRender : public ::testing::Test
{
protected:
  FigRender()
  {
    m_figure.setSize({100, 60});
    m_figure.setTokenInterface(&m_tokens);
  }

  Testing::ImagePainter& render()
  {
    m_painter = std::make_unique<Testing::ImagePainter>(m_figure.getSize(), PIXELS_PER_MM);
    m_figure.update(Kyb::StageIdentifier(), true);
    m_figure.draw(*m_painter);
    return *m_painter;
  }

  EmptyFigureTokenInterface m_tokens;
  Figure m_figure;
  std::unique_ptr<Testing::ImagePainter> m_painter;
};
} // namespace

TEST_F(FigRender, AreasSitAroundTheirCentres)
{
  m_figure.getRoot()->addChild(area<Rectangle>(20, 20, 10, 10, Kyb::Color(0, 0, 255)));
  m_figure.getRoot()->addChild(area<Ellipse>(60, 20, 16, 10, Kyb::Color(255, 0, 0)));
  const auto& image = render();
  EXPECT_EQ(image.pixelAt({20, 20}), QColor(0, 0, 255));
  EXPECT_EQ(image.pixelAt({16, 24}), QColor(0, 0, 255));
  EXPECT_EQ(image.pixelAt({26, 20}), QColor(Qt::white));
  EXPECT_EQ(image.pixelAt({60, 20}), QColor(255, 0, 0));
  EXPECT_EQ(image.pixelAt({67.5, 20}), QColor(255, 0, 0));
  // The corner of the ellipse's box lies outside the ellipse.
  EXPECT_EQ(image.pixelAt({53, 16}), QColor(Qt::white));
}

TEST_F(FigRender, TurnedAreaFollowsTheFigureRotation)
{
  Rectangle* bar = area<Rectangle>(50, 30, 30, 2, Kyb::Color(0, 128, 0));
  bar->setAngle(M_PI / 2);
  m_figure.getRoot()->addChild(bar);
  const auto& image = render();
  EXPECT_EQ(image.pixelAt({50, 30 + 12}), QColor(0, 128, 0));
  EXPECT_EQ(image.pixelAt({50, 30 - 12}), QColor(0, 128, 0));
  EXPECT_EQ(image.pixelAt({50 + 12, 30}), QColor(Qt::white));
}

TEST_F(FigRender, LinesAndPolygons)
{
  auto* line = new Line;
  line->setPoint1({10, 50});
  line->setPoint2({90, 50});
  line->setBorder(LineStyle(1.0, LineStyle::FULL, Kyb::Color(0, 0, 0)));
  m_figure.getRoot()->addChild(line);
  auto* triangle = new Polygon;
  triangle->setOrigin({70, 5});
  triangle->setPolygon(Kyb::Polygon2d({{0, 0}, {20, 0}, {0, 20}}, true));
  triangle->setBackground(FillStyle(Kyb::Color(255, 255, 0)));
  m_figure.getRoot()->addChild(triangle);
  const auto& image = render();
  EXPECT_EQ(image.pixelAt({50, 50}), QColor(0, 0, 0));
  EXPECT_EQ(image.pixelAt({50, 52}), QColor(Qt::white));
  EXPECT_EQ(image.pixelAt({74, 9}), QColor(255, 255, 0));
  EXPECT_EQ(image.pixelAt({88, 18}), QColor(Qt::white));
}

TEST_F(FigRender, LogoPlaceholderWritesItsMessageInside)
{
  auto* logo = new Logo;
  logo->setOrigin({50, 30});
  logo->setSize({40, 20});
  m_figure.getRoot()->addChild(logo);
  const auto& image = render().getImage();
  int dark = 0;
  int darkOutside = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixelColor(x, y).lightness() < 128)
      {
        const double mmX = x / PIXELS_PER_MM;
        const double mmY = y / PIXELS_PER_MM;
        const bool inside = mmX >= 29.5 && mmX <= 70.5 && mmY >= 19.5 && mmY <= 40.5;
        (inside ? dark : darkOutside)++;
      }
  EXPECT_GT(dark, 50);
  EXPECT_EQ(darkOutside, 0);
}
