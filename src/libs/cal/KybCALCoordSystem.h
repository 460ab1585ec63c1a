#pragma once

#include "KybCALBase.h"

#include "BaVec3d.h"

#include <map>

namespace Kyb
{
namespace Cal
{
// Coordinate-system definition.
class KYBCALIBRATION_EXPORT CoordSystem321
{
public:
  struct Entry
  {
    int pointId = 1;
    double nominal = 0.0;
    double weight = 1.0;
    double deviation = 0.0;
    bool operator==(const Entry&) const = default;
  };
  static constexpr unsigned int NUMBER_OF_ENTRIES = 6;

  CoordSystem321() = default;

  bool isModeZZZ() const { return mode == 0 || mode == 1; }
  bool isModeYYY() const { return mode == 2 || mode == 3; }
  bool isModeZZ() const { return mode == 2 || mode == 5; }
  bool isModeYY() const { return mode == 0 || mode == 4; }
  bool isModeZ() const { return mode == 3 || mode == 4; }
  bool isModeY() const { return mode == 1 || mode == 5; }

  bool operator==(const CoordSystem321&) const = default;

  int mode = 0;
  // The three plane points, the two line points, the single point.
  Entry entries[NUMBER_OF_ENTRIES];
  bool flag1 = true;
  bool flag2 = true;
};

struct KYBCALIBRATION_EXPORT CSPoint
{
  BaVec3d<double> nominal;
  BaVec3d<double> weights;
  BaVec3d<double> deviation;
  bool operator==(const CSPoint&) const = default;
};

class KYBCALIBRATION_EXPORT CoordSystem
{
public:
  enum Type_t : std::uint32_t
  {
    TYPE_OBSERVATION_POINTS = 0,
    TYPE_321 = 1,
    TYPE_WEIGHTED_FIT = 2,
    TYPE_IDENTIFIED_FIT = 3
  };
  using PointContainer = std::multimap<int, CSPoint>;

  CoordSystem() = default;
  CoordSystem(const CoordSystem&) = default;
  CoordSystem& operator=(const CoordSystem&) = default;
  ~CoordSystem() = default;
  void swap(CoordSystem& other);

  void setType(Type_t type) { m_type = type; }
  Type_t getType() const { return m_type; }
  void setPointIdentThreshold(double threshold) { m_pointIdentThreshold = threshold; }
  double getPointIdentThreshold() const { return m_pointIdentThreshold; }
  void setCoordinateSystem321(const CoordSystem321& cs) { m_cs321 = cs; }
  const CoordSystem321& getCoordinateSystem321() const { return m_cs321; }
  const PointContainer& getPointContainer() const { return m_points; }
  unsigned int numberOfPoints() const { return static_cast<unsigned int>(m_points.size()); }

  bool pointExists(int id) const { return m_points.find(id) != m_points.end(); }
  CSPoint& getPoint(int id);
  const CSPoint& getPoint(int id) const;
  CSPoint& createPoint(int id, const BaVec3d<double>& nominal, const BaVec3d<double>& weights);
  void deletePoint(int id);
  void deletePoint(PointContainer::iterator it);
  void changePointId(int oldId, int newId);
  void changePointId(PointContainer::iterator it, int newId);

  PointContainer::iterator getPointBegin() { return m_points.begin(); }
  PointContainer::iterator getPointEnd() { return m_points.end(); }
  PointContainer::const_iterator getPointBegin() const { return m_points.begin(); }
  PointContainer::const_iterator getPointEnd() const { return m_points.end(); }

private:
  Type_t m_type = TYPE_OBSERVATION_POINTS;
  CoordSystem321 m_cs321;
  PointContainer m_points;
  double m_pointIdentThreshold = -1.0;
};
} // namespace Cal
} // namespace Kyb
