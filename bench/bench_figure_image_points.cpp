// Drawing of image point sets: 100,000 displacement vectors projected through
// a pinhole camera, in print mode (all steps) and one screen step of 500.
#include "KybCalibration.h"
#include "Polygon2d.h"
#include "Rect.h"
#include "fig_image_data_points.h"
#include "fig_painter.h"
#include "fig_transformation.h"

#include <benchmark/benchmark.h>

#include <random>

namespace
{
using namespace Kyb;
using namespace Kyb::Fig2;

// Counts the primitives and draws nothing, so that only the point-set work is timed.
class CountingPainter : public Painter
{
public:
  void drawLine(const BaVec2d<double>&, const BaVec2d<double>&, const LineStyle&, const Rotation&) override { ++calls; }
  void drawPolygon(const Polygon2d&, const LineStyle&, const FillStyle&, const Rotation&, bool) override { ++calls; }
  void drawEllipse(const BaVec2d<double>&, const BaVec2d<double>&, double, const LineStyle&, const FillStyle&,
                   const Rotation&) override
  {
    ++calls;
  }
  void drawArc(const BaVec2d<double>&, const BaVec2d<double>&, double, double, double, const LineStyle&,
               const FillStyle&, const Rotation&) override
  {
    ++calls;
  }
  void drawText(const BaVec2d<double>&, const Font&, const QString&, const Color&, const Rotation&) override
  {
    ++calls;
  }
  void drawRichText(const BaVec2d<double>&, const QString&, const Font&, double, const Rotation&, int) override {}
  void drawImage(const BaVec2d<double>&, const BaVec2d<double>&, const Kyb::Image*, const ImageColor*,
                 const BaVec2d<double>&, double, const QString&, const ImageConversion&, const Rotation&) override
  {}
  void drawColors(const BaVec2d<double>&, const BaVec2d<double>&, bool, const std::vector<Color>&,
                  const Rotation&) override
  {}
  bool getVisibleArea(Polygon2d*) override { return false; }
  using Painter::setClipping;
  void setClipping(const Polygon2d&) override {}
  void resetClipping() override {}
  void setSnapshotMode(bool) override {}
  void setWorldMatrix(const BaVec2d<double>&, double, const Rotation&) override {}
  void resetWorldMatrix() override {}

  long calls = 0;
};

struct Scene
{
  Scene() : camera(nullptr)
  {
    Cal::InternalOrientation io;
    io.c = 4000.0;
    io.a1 = 1e-9;
    camera.setOrientation(io);
    camera.setImageSize(4000, 3000);
    transformation = std::make_unique<CameraTransformation>(camera, Kyb::Transformation());
    std::mt19937 random(7);
    std::uniform_real_distribution<double> spread(-400.0, 400.0);
    std::uniform_real_distribution<double> shift(-1.0, 1.0);
    for (int i = 0; i < 100000; ++i)
      points.addPoint(i, {spread(random), spread(random) * 0.75, -1000.0},
                      {shift(random), shift(random), shift(random)}, ImageDataPoints::INVALID_VALUE, true, 0);
    visualisation.setVectorScaling(20.0);
  }

  Cal::Camera camera;
  std::unique_ptr<Fig2::Transformation> transformation;
  ImageDataPoints points;
  ImageDataVisualisation visualisation{false};
  Rect clip{{0.0, 0.0}, {400.0, 300.0}};
};

void drawSteps(benchmark::State& state, bool combined, unsigned int firstStep, unsigned int lastStep)
{
  static Scene scene;
  scene.visualisation.setDrawCombinedVectors(combined);
  CountingPainter painter;
  ImageDrawContext context;
  context.painter = &painter;
  context.scale = 0.1;
  context.clip = &scene.clip;
  context.visualisation = &scene.visualisation;
  context.transformation = scene.transformation.get();
  for (auto _ : state)
    for (unsigned int step = firstStep; step <= lastStep; ++step)
    {
      context.step = step;
      scene.points.draw(context);
    }
  const unsigned int points = (lastStep - firstStep + 1) * ImageDataPoints::VECTORS_PER_DRAW_STEP;
  state.SetItemsProcessed(state.iterations() * points);
  benchmark::DoNotOptimize(painter.calls);
}

void BM_PointSetPrintCombined(benchmark::State& state)
{
  drawSteps(state, true, 0, 199);
}

void BM_PointSetPrintPerComponent(benchmark::State& state)
{
  drawSteps(state, false, 0, 199);
}

void BM_PointSetOneScreenStep(benchmark::State& state)
{
  drawSteps(state, false, 0, 0);
}
} // namespace

BENCHMARK(BM_PointSetPrintCombined)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PointSetPrintPerComponent)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PointSetOneScreenStep)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
