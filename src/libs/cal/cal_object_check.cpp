// Measures of a calibration object's position in a live image, from the ids
// of its marks: centre, rotation, size ratio and tilt.
#include "KybCALObject.h"

#include "Line2d.h"
#include "kyb_error.h"

#include <cmath>
#include <limits>

namespace Kyb::Cal
{
namespace
{
constexpr double NOT_SET = std::numeric_limits<double>::max();
// Compared with an angle in radians, as the corner rule has always done.
constexpr double NEARLY_HORIZONTAL = 0.3420201433256687;

using Points = std::vector<BaPoint2d<double>>;

const BaPoint2d<double>* findPoint(const Points& points, std::int32_t id)
{
  for (const BaPoint2d<double>& point : points)
    if (point.index == id)
      return &point;
  return nullptr;
}

CalObject::Axis axis(double angle, std::vector<std::int32_t> ids)
{
  return CalObject::Axis{angle, std::move(ids)};
}

std::vector<std::int32_t> ascending(std::int32_t first, std::int32_t last)
{
  std::vector<std::int32_t> ids;
  for (std::int32_t id = first; id <= last; ++id)
    ids.push_back(id);
  return ids;
}

double wrapToPi(double angle)
{
  while (angle > M_PI)
    angle -= 2.0 * M_PI;
  while (angle < -M_PI)
    angle += 2.0 * M_PI;
  return angle;
}

double wrapToTwoPi(double angle)
{
  while (angle > 2.0 * M_PI)
    angle -= 2.0 * M_PI;
  while (angle < 0.0)
    angle += 2.0 * M_PI;
  return angle;
}

double cornerAngle(const BaVec2d<double>& u, const BaVec2d<double>& v)
{
  const double cosine = (u.x * v.x + u.y * v.y) / (std::hypot(u.x, u.y) * std::hypot(v.x, v.y));
  if (cosine <= -1.0)
    return M_PI;
  if (cosine >= 1.0)
    return 0.0;
  return std::acos(cosine);
}

bool nearlyHorizontal(const BaVec2d<double>& edge)
{
  return std::atan2(std::abs(edge.y), std::abs(edge.x)) < NEARLY_HORIZONTAL;
}
} // namespace

std::vector<CalObject::Axis> CalObject::getAxes(Object_t type, Axis_t axes)
{
  const double quarter = M_PI / 2.0;
  switch (type)
  {
  case OBJ_PANEL:
    return {axis(0.0, {103, 105}), axis(quarter, {101, 104})};
  case OBJ_CROSS:
    return {axis(0.0, ascending(8, 17)), axis(quarter, ascending(18, 25))};
  case OBJ_CROSS2:
    return {axis(0.0, ascending(301, 310)), axis(quarter, ascending(311, 319))};
  case OBJ_PANEL2:
  {
    if (axes > AXES_ANGLE)
      return {};
    std::vector<Axis> result = {axis(0.0, {308, 316, 312, 304}), axis(quarter, {302, 310, 314, 306})};
    if (axes == AXES_CENTER)
      return result;
    result.push_back(axis(M_PI / 4.0, {301, 309, 313, 305}));
    result.push_back(axis(3.0 * M_PI / 4.0, {303, 311, 315, 307}));
    if (axes == AXES_DISTANCE)
      return result;
    for (Axis extra : {axis(0.0, {301, 302, 303}), axis(0.0, {307, 306, 305}), axis(quarter, {301, 308, 307}),
                       axis(quarter, {303, 304, 305}), axis(0.0, {309, 310, 311}), axis(0.0, {315, 314, 313}),
                       axis(quarter, {309, 316, 315}), axis(quarter, {311, 312, 313})})
      result.push_back(extra);
    return result;
  }
  default:
    return {};
  }
}

std::vector<CalObject::Quad> CalObject::getQuads(Object_t type)
{
  switch (type)
  {
  case OBJ_CROSS:
    return {{8, 25, 17, 18}, {9, 24, 16, 19}, {10, 23, 15, 20}};
  case OBJ_PANEL2:
    return {{301, 303, 305, 307}, {309, 311, 313, 315}};
  case OBJ_CROSS2:
    return {{301, 319, 310, 311}, {302, 318, 309, 312}, {303, 317, 308, 313}};
  default:
    return {};
  }
}

bool CalObject::findAxisPoints(const std::vector<BaPoint2d<double>>& points, const Axis& axis, std::int32_t* first,
                               std::int32_t* last)
{
  return findAxisPoints(points, points, axis, first, last);
}

bool CalObject::findAxisPoints(const std::vector<BaPoint2d<double>>& a, const std::vector<BaPoint2d<double>>& b,
                               const Axis& axis, std::int32_t* first, std::int32_t* last)
{
  *first = *last = -1;
  for (std::int32_t id : axis.ids)
  {
    if (!findPoint(a, id) || !findPoint(b, id))
      continue;
    if (*first == -1)
      *first = id;
    *last = id;
  }
  return *first != -1 && *first != *last;
}

CalObject::PosError_t CalObject::getObjectCenter(Object_t type, std::vector<BaPoint2d<double>> points,
                                                 BaVec2d<double>* center)
{
  const std::vector<Axis> axes = getAxes(type, AXES_CENTER);
  if (axes.empty() || axes.size() > 2)
    KYB_PROG_ERROR("Center Check needs 1 or 2 axes");
  *center = BaVec2d<double>(NOT_SET, NOT_SET);
  if (points.empty())
    return POS_TOO_FEW_POINTS;
  if (axes.size() == 1)
  {
    const BaPoint2d<double>* a = findPoint(points, axes[0].ids.front());
    const BaPoint2d<double>* b = findPoint(points, axes[0].ids.back());
    if (!a || !b)
      return POS_TOO_FEW_POINTS;
    *center = BaVec2d<double>((a->x + b->x) / 2.0, (a->y + b->y) / 2.0);
    return POS_OK;
  }
  Line2d lines[2];
  for (std::size_t i = 0; i < 2; ++i)
  {
    std::int32_t first = -1, last = -1;
    if (!findAxisPoints(points, axes[i], &first, &last))
      return POS_TOO_FEW_POINTS;
    lines[i].createFromPoints(*findPoint(points, first), *findPoint(points, last));
  }
  BaVec2d<double> crossing;
  if (!lines[0].intersect(lines[1], &crossing))
    return POS_TOO_FEW_POINTS;
  *center = crossing;
  return POS_OK;
}

CalObject::PosError_t CalObject::getObjectAngle(Object_t type, std::vector<BaPoint2d<double>> points, double* angle)
{
  const std::vector<Axis> axes = getAxes(type, AXES_ANGLE);
  if (axes.empty())
    KYB_PROG_ERROR("No Axes for Angle Check");
  *angle = NOT_SET;
  if (points.empty())
    return POS_TOO_FEW_POINTS;
  unsigned int n = 0;
  double reference = 0.0;
  double sum = 0.0;
  for (const Axis& axis : axes)
  {
    std::int32_t first = -1, last = -1;
    if (!findAxisPoints(points, axis, &first, &last))
      continue;
    const BaPoint2d<double>* a = findPoint(points, first);
    const BaPoint2d<double>* b = findPoint(points, last);
    const double direction = std::atan2(b->y - a->y, b->x - a->x) - axis.angle;
    if (n == 0)
    {
      reference = direction;
      n = 1;
      continue;
    }
    const double offset = wrapToPi(direction - reference);
    ++n;
    sum += offset;
    if (std::abs(offset) > M_PI / 2.0)
      return POS_AXES_DISAGREE;
  }
  if (n == 0)
    return POS_TOO_FEW_POINTS;
  *angle = wrapToTwoPi(reference + sum / n);
  return POS_OK;
}

CalObject::PosError_t CalObject::getDistanceRatio(Object_t type, std::vector<BaPoint2d<double>> current,
                                                  std::vector<BaPoint2d<double>> reference, double* ratio)
{
  const std::vector<Axis> axes = getAxes(type, AXES_DISTANCE);
  if (axes.empty())
    KYB_PROG_ERROR("No Axes for Distance Check");
  *ratio = NOT_SET;
  if (current.empty() || reference.empty())
    return POS_TOO_FEW_POINTS;
  unsigned int n = 0;
  double sum = 0.0;
  auto distance = [](const Points& points, std::int32_t first, std::int32_t last) {
    const BaPoint2d<double>* a = findPoint(points, first);
    const BaPoint2d<double>* b = findPoint(points, last);
    return std::hypot(b->x - a->x, b->y - a->y);
  };
  for (const Axis& axis : axes)
  {
    std::int32_t first = -1, last = -1;
    if (!findAxisPoints(current, reference, axis, &first, &last))
      continue;
    sum += distance(current, first, last) / distance(reference, first, last);
    ++n;
  }
  if (n == 0)
    return POS_TOO_FEW_POINTS;
  *ratio = sum / n;
  return POS_OK;
}

CalObject::PosError_t CalObject::getTiltAngles(Object_t type, std::vector<BaPoint2d<double>> points,
                                               std::int32_t imageHeight, double* upper, double* lower)
{
  *upper = *lower = NOT_SET;
  const std::vector<Quad> quads = getQuads(type);
  if (quads.empty())
    return POS_NO_QUADS;
  if (points.empty())
    return POS_TOO_FEW_POINTS;
  double sumUpper = 0.0, sumLower = 0.0;
  unsigned int nUpper = 0, nLower = 0;
  for (const Quad& quad : quads)
  {
    for (std::size_t k = 0; k < 4; ++k)
    {
      const BaPoint2d<double>* a = findPoint(points, quad[k]);
      const BaPoint2d<double>* b = findPoint(points, quad[(k + 1) % 4]);
      const BaPoint2d<double>* c = findPoint(points, quad[(k + 2) % 4]);
      if (!a || !b || !c)
        continue;
      const BaVec2d<double> u(a->x - b->x, a->y - b->y);
      const BaVec2d<double> v(c->x - b->x, c->y - b->y);
      if (!nearlyHorizontal(u) && !nearlyHorizontal(v))
        continue;
      const double w = cornerAngle(u, v);
      if (b->y < 0.3 * imageHeight)
      {
        sumUpper += w;
        ++nUpper;
      }
      else if (b->y >= 0.7 * imageHeight)
      {
        sumLower += w;
        ++nLower;
      }
    }
  }
  if (nUpper == 0 || nLower == 0)
    return POS_TOO_FEW_POINTS;
  *upper = sumUpper / nUpper;
  *lower = sumLower / nLower;
  return POS_OK;
}

} // namespace Kyb::Cal
