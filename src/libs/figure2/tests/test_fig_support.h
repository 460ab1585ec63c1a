#pragma once

#include "fig_area.h"
#include "fig_figure.h"
#include "fig_image_label.h"

#include <QCoreApplication>
#include <QString>
#include <gtest/gtest.h>

namespace FigTest
{
// A rectangle that accepts connections, to build linked figures in memory.
class ConnectingRectangle : public Kyb::Fig2::Rectangle
{
public:
  Kyb::Fig2::Element* copy() const override { return new ConnectingRectangle(*this); }
  bool canConnectTo(const Kyb::Fig2::Element* target, const QString&) const override { return target != this; }
};

class TestLabel : public Kyb::Fig2::ImageLabel
{
public:
  TestLabel() : ImageLabel(Kyb::Fig2::ImageLabelCreator::POINT) {}
  Kyb::Fig2::Element* copy() const override { return new TestLabel(*this); }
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
