#pragma once

#include "KybCALBase.h"

#include "BaPoint3d.h"
#include "BaVec3d.h"

#include <cstdint>

namespace Kyb
{
namespace Cal
{
// Adapter: a rigid body with two or three marks and a result point.
class KYBCALIBRATION_EXPORT Adapter
{
public:
  enum AdapterType_t : std::int32_t
  {
    POINTS_2 = 0,
    POINTS_3_LINE = 1,
    PLANE = 2
  };

  Adapter(AdapterType_t type, int id1, int id2, int id3, int resultId, const BaVec3d<double>& p1,
          const BaVec3d<double>& p2, const BaVec3d<double>& p3, const BaVec3d<double>& result, double value);
  Adapter(AdapterType_t type, int id1, int id2, int resultId, const BaVec3d<double>& p1, const BaVec3d<double>& p2,
          const BaVec3d<double>& result, double value);
  Adapter(const Adapter& other);
  Adapter& operator=(const Adapter& other);
  ~Adapter();

  void setParameter(AdapterType_t type, const BaVec3d<double>& p1, const BaVec3d<double>& p2, const BaVec3d<double>& p3,
                    const BaVec3d<double>& result);
  void setParameter(AdapterType_t type, const BaVec3d<double>& p1, const BaVec3d<double>& p2,
                    const BaVec3d<double>& result);
  AdapterType_t getType() const { return m_type; }
  const BaVec3d<double>* getPoints() const { return m_points; }
  const BaVec3d<double>& getResult() const { return m_result; }
  const double* getParameters() const { return m_parameters; }

  BaPoint3d<double> computePoint(const BaVec3d<double>& a, const BaVec3d<double>& b, const BaVec3d<double>& c) const;
  BaPoint3d<double> computePoint(const BaVec3d<double>& a, const BaVec3d<double>& b) const;

  void setCalibration(Calibration* calibration);
  void removeCalibration();
  Calibration* getCalibration() const { return m_calibration; }
  std::uint64_t getCreationSequence() const { return m_creationSequence; }

  int pointIds[3] = {-1, -1, -1};
  int resultId = -1;
  bool first = false;
  bool unused = false;
  double value = 0.0;

protected:
  void computeParameter();

private:
  friend class Calibration;

  AdapterType_t m_type;
  BaVec3d<double> m_points[3];
  BaVec3d<double> m_result;
  double m_parameters[3] = {0.0, 0.0, 0.0};
  Calibration* m_calibration = nullptr;
  // Every constructor, copies included, draws a new number.
  std::uint64_t m_creationSequence = CalNS::nextCreationSequence();
};
} // namespace Cal
} // namespace Kyb
