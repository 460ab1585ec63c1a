#pragma once

#include "KybCALBase.h"
#include "KybCALCamera.h"

#include "BaVec2d.h"
#include "BaVec3d.h"

#include <cstdint>
#include <vector>

namespace Kyb
{
namespace Cal
{
// Two-camera sensor.
class KYBCALIBRATION_EXPORT Sensor
{
public:
  enum Dimensions_t : std::uint32_t
  {
    SPATIAL = 0,
    PLANE = 1
  };
  struct KYBCALIBRATION_EXPORT Camera_t
  {
    Camera_t();
    Camera_t(const Camera_t& other);
    Camera_t& operator=(const Camera_t& other);

    Camera camera;
    BaVec3d<double> projectionCenter;
    BaVec3d<double> angles;
  };

  Sensor();
  Sensor(const Sensor& other);
  Sensor& operator=(const Sensor& other);
  ~Sensor();

  bool isValid() const { return m_valid; }
  Dimensions_t getDimensions() const { return m_dimensions; }
  const Camera& getLeftCamera() const { return m_left.camera; }
  const Camera& getRightCamera() const { return m_right.camera; }
  const BaVec3d<double>& getLeftProjectionCenter() const { return m_left.projectionCenter; }
  const BaVec3d<double>& getRightProjectionCenter() const { return m_right.projectionCenter; }
  const BaVec3d<double>& getLeftAngles() const { return m_left.angles; }
  const BaVec3d<double>& getRightAngles() const { return m_right.angles; }

  bool initializeFromCalibration(const Calibration& calibration, ErrorLog* log);
  bool initializeFor2D(std::uint32_t width, std::uint32_t height, ErrorLog* log);
  bool resectLeftPoint(const BaVec3d<double>& point, BaVec2d<double>* out) const;
  bool resectRightPoint(const BaVec3d<double>& point, BaVec2d<double>* out) const;
  std::vector<BaVec2d<double>> computeLeftEpipolarLine(const BaVec2d<double>& imagePoint,
                                                       double maxPixelDistance) const;
  std::vector<BaVec2d<double>> computeRightEpipolarLine(const BaVec2d<double>& imagePoint,
                                                        double maxPixelDistance) const;
  bool computePoint(const BaVec2d<double>& leftPoint, const BaVec2d<double>& rightPoint, BaVec3d<double>* out,
                    double* residual) const;
  void writeBlock(IO::OutStream* stream) const;
  void readBlock(IO::InStream* stream);

private:
  void getData(const Camera* camera, Camera_t* target) const;
  void writeData(IO::OutStream* stream, const Camera_t* data) const;
  void readData(IO::InStream* stream, Camera_t* data) const;
  std::vector<BaVec2d<double>> computeEpipolarLine(const Camera_t& pointCamera, const BaVec2d<double>& imagePoint,
                                                   const Camera_t& lineCamera, double maxPixelDistance) const;

  bool m_valid = false;
  Dimensions_t m_dimensions = SPATIAL;
  Camera_t m_left;
  Camera_t m_right;
};
} // namespace Cal
} // namespace Kyb
