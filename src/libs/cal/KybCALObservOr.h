#pragma once

#include "KybCALBase.h"
#include "KybCALInternalOrientation.h"

#include "BaVec3d.h"

#include <cstdint>

namespace Kyb
{
namespace Cal
{
// Observed orientations.
class KYBCALIBRATION_EXPORT ObservExtOr
{
public:
  ObservExtOr();
  ObservExtOr(const ObservExtOr& other);
  ObservExtOr& operator=(const ObservExtOr& other);
  ~ObservExtOr();

  void setCalibration(Calibration* calibration);
  void removeCalibration();
  std::uint64_t getCreationSequence() const { return m_creationSequence; }

  Image* image = nullptr;
  bool blocked = false;
  std::uint32_t mask = 0;
  BaVec3d<double> prjCenter;
  BaVec3d<double> angles;
  BaVec3d<double> prjCenterWeight;
  BaVec3d<double> anglesWeight;
  BaVec3d<double> prjCenterError;
  BaVec3d<double> anglesError;
  Calibration* calibration = nullptr;

private:
  // Every constructor, copies included, draws a new number.
  std::uint64_t m_creationSequence = CalNS::nextCreationSequence();
};

class KYBCALIBRATION_EXPORT ObservIntOr
{
public:
  ObservIntOr();
  ObservIntOr(const ObservIntOr& other);
  ObservIntOr& operator=(const ObservIntOr& other);
  ~ObservIntOr();

  void setCalibration(Calibration* calibration);
  void removeCalibration();
  std::uint64_t getCreationSequence() const { return m_creationSequence; }

  Camera* camera = nullptr;
  bool blocked = false;
  std::uint32_t mask = 0;
  InternalOrientation orientation;
  InternalOrientation weight;
  InternalOrientation error;
  Calibration* calibration = nullptr;

private:
  // Every constructor, copies included, draws a new number.
  std::uint64_t m_creationSequence = CalNS::nextCreationSequence();
};
} // namespace Cal
} // namespace Kyb
