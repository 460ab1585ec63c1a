#include "fig_figure.h"
#include "fig_image.h"
#include "image_test_support.h"
#include "test_fig_support.h"

#include "image8.h"
#include "kyb_error.h"
#include "token_identifier.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Kyb;
using namespace Kyb::Fig2;

namespace
{
// Every element kind the library can create from a stored type code, laid
// out side by side; the image shows "picture".
void fillPage(Figure& figure, std::vector<std::uint32_t>* kinds)
{
  for (std::uint32_t type = 0; type < Element::TYPE_COUNT; ++type)
  {
    if (type == Element::IMAGE_LABEL)
      continue;
    std::unique_ptr<Element> element(Element::create(type));
    if (!element)
      continue;
    if (auto* group = dynamic_cast<Group*>(element.get()))
      group->addChild(FigTest::makeRectangle(0.0, 0.0, 5.0, 5.0));
    element->setOrigin({20.0 + 25.0 * (kinds->size() % 6), 20.0 + 25.0 * (kinds->size() / 6)});
    if (element->hasSize())
      element->setSize({20.0, 15.0});
    if (auto* image = dynamic_cast<Fig2::Image*>(element.get()))
      image->setToken("picture");
    kinds->push_back(type);
    figure.getRoot()->addChild(element.release());
  }
}

std::vector<Testing::RecordingPainter::Call> render(Figure& figure)
{
  figure.update(StageIdentifier::NO_STAGE, true);
  Testing::RecordingPainter painter;
  painter.setMode(Painter::MODE_PRINT);
  figure.draw(painter);
  return painter.getCalls();
}
} // namespace

TEST(FigurePage, EveryElementKindSavesLoadsAndRenders)
{
  Image8 pixels(40, 30);
  Testing::FakeImageTokens tokens;
  auto* data = new ImageData;
  data->setImage(&pixels);
  tokens.setImage("picture", data);

  Figure figure(&tokens);
  figure.setSize({200.0, 100.0});
  std::vector<std::uint32_t> kinds;
  fillPage(figure, &kinds);
  // The image element is among them, beside the kinds of the element base and the charts.
  EXPECT_NE(std::find(kinds.begin(), kinds.end(), std::uint32_t(Element::IMAGE)), kinds.end());
  EXPECT_GE(kinds.size(), 10u);

  const QString path = FigTest::temporaryPath("every_kind.fig");
  ErrorLog log;
  ASSERT_TRUE(Figure::saveFigure(path, &figure, log)) << log.getLog().toStdString();
  std::unique_ptr<Figure> read(Figure::loadFigure(path, log));
  ASSERT_TRUE(read) << log.getLog().toStdString();
  read->setTokenInterface(&tokens);

  std::vector<std::uint32_t> readKinds;
  for (auto it = read->getRoot()->getChildBegin(); it != read->getRoot()->getChildEnd(); ++it)
    readKinds.push_back((*it)->getType());
  EXPECT_EQ(readKinds, kinds);
  EXPECT_EQ(read->toString(), figure.toString());

  const auto original = render(figure);
  const auto loaded = render(*read);
  ASSERT_EQ(loaded.size(), original.size());
  for (std::size_t i = 0; i < original.size(); ++i)
  {
    EXPECT_EQ(loaded[i].name, original[i].name) << i;
    EXPECT_EQ(loaded[i].points, original[i].points) << i << " " << original[i].name.toStdString();
    EXPECT_EQ(loaded[i].text, original[i].text) << i;
  }
  EXPECT_TRUE(std::any_of(loaded.begin(), loaded.end(), [](const auto& call) { return call.name == "drawImage"; }));
  EXPECT_EQ(tokens.getOpenImages(), 0);
}
