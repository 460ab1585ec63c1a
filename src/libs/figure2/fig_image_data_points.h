#pragma once

#include "fig_image_data_element.h"

#include "BaVec3d.h"

#include <cfloat>
#include <vector>

namespace Kyb::Fig2
{
// 3D points with displacement vectors, drawn through the image data's
// transformation as dots with one or more vectors, coloured on the legend,
// at most VECTORS_PER_DRAW_STEP points per draw step.
class KYBFIGURE2_EXPORT ImageDataPoints : public ImageDataElement
{
public:
  static constexpr unsigned int VECTORS_PER_DRAW_STEP = 500;
  // A point value that lets the drawn displacement choose the colour.
  static constexpr double INVALID_VALUE = DBL_MAX;

  ImageDataPoints();
  ~ImageDataPoints() override;

  void addPoint(int id, const BaVec3d<double>& position, const BaVec3d<double>& direction, double value, bool visible,
                int mask);
  void clearPoints();
  const std::vector<int>& getIds() const { return m_ids; }
  const std::vector<BaVec3d<double>>& getPositions() const { return m_positions; }
  const std::vector<BaVec3d<double>>& getDirections() const { return m_directions; }
  const std::vector<double>& getValues() const { return m_values; }
  const std::vector<bool>& getVisible() const { return m_visible; }
  const std::vector<int>& getMasks() const { return m_masks; }

  // The point's direction reduced to component k of the visualisation's
  // mode; returns whether a further component follows.
  bool computeDirection(const ImageDataVisualisation& visualisation, unsigned int point, int component,
                        BaVec3d<double>* direction) const;
  static double getValue(const BaVec3d<double>& v, const ImageDataVisualisation& visualisation, int component);

  ImageDataElement* copy() const override;
  // Point sets are 3D: the image data scales its transformation instead.
  void scale(double factor) override;
  unsigned int getNumberOfDrawSteps() const override;
  void draw(const ImageDrawContext& context) const override;
  void load(IO::InStream* stream) override;
  void save(IO::OutStream* stream) const override;

private:
  void drawPoint(const ImageDrawContext& context, unsigned int point, LineStyle& line, FillStyle& fill) const;

  std::vector<int> m_ids;
  std::vector<BaVec3d<double>> m_positions;
  std::vector<BaVec3d<double>> m_directions;
  std::vector<double> m_values;
  std::vector<bool> m_visible;
  std::vector<int> m_masks;
};

} // namespace Kyb::Fig2
