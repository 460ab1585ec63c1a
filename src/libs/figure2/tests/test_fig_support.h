#pragma once

#include "fig_area.h"
#include "fig_figure.h"
#include "fig_image_label.h"

#include <QCoreApplication>
#include <QString>
#include <gtest/gtest.h>
#include <vector>

namespace FigTest
{
// A rectangle that accepts connections, to build linked figures in memory.
class ConnectingRectangle : public Kyb::Fig2::Rectangle
{
public:
  Kyb::Fig2::Element* copy() const override { return new ConnectingRectangle(*this); }
  bool canConnectTo(const Kyb::Fig2::Element* target, const QString&) const override { return target != this; }
};

// An image label whose image-side part needs a given number of passes and
// records the passes it was drawn in.
class TestLabel : public Kyb::Fig2::ImageLabel
{
public:
  TestLabel() : ImageLabel(Kyb::Fig2::ImageLabelCreator::POINT) {}
  Kyb::Fig2::Element* copy() const override { return new TestLabel(*this); }
  Kyb::BaVec3d<double> getConnectorPoint() const override { return connectorPoint; }
  DrawingPriority_t getDrawingPriority() const override { return priority; }
  using ImageLabel::getConnectedImage;
  using ImageLabel::intersectsImageElement;
  using LabelBase::getResolvedText;

  Kyb::BaVec3d<double> connectorPoint{0.0, 0.0, 0.0};
  DrawingPriority_t priority = 500;
  int passesNeeded = 1;
  bool hit = false;
  bool drawUnconnected = false;
  mutable std::vector<int> elementPasses;

protected:
  bool getDrawUnconnected() const override { return drawUnconnected; }
  bool intersectsImageElement(const Kyb::BaVec2d<double>&, const Kyb::Fig2::Transformation*,
                              const Kyb::Fig2::Rotation&) const override
  {
    return hit;
  }
  bool drawImageElement(Kyb::Fig2::Painter&, const Kyb::Fig2::Transformation*, const Kyb::Fig2::Rotation&,
                        int pass) const override
  {
    elementPasses.push_back(pass);
    return pass + 1 >= passesNeeded;
  }
};

// Registers itself for the point label type; CloseLibrary deletes it.
class TestLabelCreator : public Kyb::Fig2::ImageLabelCreator
{
public:
  TestLabelCreator() : ImageLabelCreator(POINT) {}
  Kyb::Fig2::ImageLabel* create() const override { return new TestLabel; }
  QString getDescription() const override { return QStringLiteral("test"); }
};

inline Kyb::Fig2::Rectangle* makeRectangle(double x, double y, double w, double h)
{
  auto* rectangle = new Kyb::Fig2::Rectangle;
  rectangle->setOrigin({x, y});
  rectangle->setSize({w, h});
  return rectangle;
}

inline QString temporaryPath(const char* name)
{
  // Test programs of several worktrees may run at once: each process has its own files.
  return QString::fromLatin1(::testing::TempDir().c_str()) + QString::number(QCoreApplication::applicationPid()) +
         QLatin1Char('-') + QLatin1String(name);
}
} // namespace FigTest
