#include "fg_ref_point_id.h"

#include "fg_bytes.h"

#include "kyb_error.h"

namespace Kyb::FG
{
namespace
{
constexpr std::uint32_t parameterHeadSize = 20;
constexpr std::uint32_t pointSize = 28;

bool holds(const char* data, const char* end, std::uint64_t count)
{
  return end >= data && std::uint64_t(end - data) >= count;
}

// The byte form counts points and sizes in 32 bits.
std::uint32_t pointCount(const std::vector<BaPoint3d<double>>& points)
{
  if (points.size() > (UINT32_MAX - parameterHeadSize) / pointSize)
    KYB_PROG_ERROR("Too many reference points!");
  return static_cast<std::uint32_t>(points.size());
}
} // namespace

RefPointIdParameter::RefPointIdParameter(std::uint32_t u1Value, double dValue, std::uint32_t u2Value,
                                         const std::vector<BaPoint3d<double>>& points)
    : u1(u1Value),
      d(dValue),
      u2(u2Value),
      refPoints(points)
{}

std::uint32_t RefPointIdParameter::getNetworkSize() const
{
  return parameterHeadSize + pointSize * pointCount(refPoints);
}

char* RefPointIdParameter::serialize(char* data) const
{
  data = putValue(data, u1);
  data = putValue(data, d);
  data = putValue(data, u2);
  data = putValue(data, pointCount(refPoints));
  for (const BaPoint3d<double>& point : refPoints)
  {
    data = putValue(data, point.x);
    data = putValue(data, point.y);
    data = putValue(data, point.z);
    data = putValue(data, static_cast<std::int32_t>(point.index));
  }
  return data;
}

const char* RefPointIdParameter::unserialize(const char* data, const char* end)
{
  if (!holds(data, end, parameterHeadSize))
    return nullptr;
  std::uint32_t count = 0;
  takeValue(data + 16, &count);
  // The count comes from outside: the bytes must hold every point it announces.
  if (!holds(data, end, parameterHeadSize + std::uint64_t(pointSize) * count))
    return nullptr;

  data = takeValue(data, &u1);
  data = takeValue(data, &d);
  data = takeValue(data, &u2);
  data += sizeof count;
  refPoints.resize(count);
  for (BaPoint3d<double>& point : refPoints)
  {
    std::int32_t index = 0;
    data = takeValue(data, &point.x);
    data = takeValue(data, &point.y);
    data = takeValue(data, &point.z);
    data = takeValue(data, &index);
    point.index = index;
  }
  return data;
}

RefPointIdResult::RefPointIdResult()
{
  const double zero[4][4] = {};
  trafo = Transformation(zero);
}

char* RefPointIdResult::serialize(char* data) const
{
  data = putValue(data, b1);
  data = putValue(data, b2);
  data = putValue(data, i);
  data = putValue(data, d);
  for (unsigned r = 0; r < 4; ++r)
    for (unsigned c = 0; c < 4; ++c)
      data = putValue(data, trafo.getMatrix(r, c));
  return data;
}

const char* RefPointIdResult::unserialize(const char* data, const char* end)
{
  if (!holds(data, end, NETWORK_SIZE))
    return nullptr;
  data = takeValue(data, &b1);
  data = takeValue(data, &b2);
  data = takeValue(data, &i);
  data = takeValue(data, &d);
  // getMatrix takes the column first, so the value at 4r + c is row c, column r.
  double matrix[4][4];
  for (unsigned r = 0; r < 4; ++r)
    for (unsigned c = 0; c < 4; ++c)
      data = takeValue(data, &matrix[c][r]);
  trafo = Transformation(matrix);
  return data;
}

} // namespace Kyb::FG
