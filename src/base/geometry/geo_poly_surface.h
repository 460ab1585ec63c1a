#pragma once

#include "BaVec3d.h"
#include "KybStorageMatrix.h"
#include "geometry_global.h"

#include <cstdint>

namespace Kyb
{
class ErrorLog;
namespace IO
{
class InStream;
class OutStream;
} // namespace IO

namespace Geometry
{
// A tensor-product polynomial patch P(u, v): row k (x, y, z) of the parameter
// matrix holds the coefficient of u^i v^j at column j * orderU + i. Orders are
// coefficient counts (degree + 1); only the default surface is 1 x 1 (the
// constant origin).
class KYBGEOMETRY_EXPORT PolynomSurface
{
public:
  PolynomSurface();
  // Orders below 2 are a program error; coefficients are undefined until set.
  PolynomSurface(unsigned int orderU, unsigned int orderV);
  PolynomSurface(const PolynomSurface& other);
  PolynomSurface& operator=(const PolynomSurface& other);

  unsigned int getOrderU() const { return m_orderU; }
  unsigned int getOrderV() const { return m_orderV; }
  const StorageMatrix<double>& getParameter() const { return m_parameter; }
  void setOrder(unsigned int orderU, unsigned int orderV);
  // The matrix must be 3 x (orderU * orderV).
  void setParameter(const StorageMatrix<double>& parameter);

  BaVec3d<double> getPoint(double u, double v) const;
  // With the partial derivatives along u and v.
  BaVec3d<double> getPoint(double u, double v, BaVec3d<double>* du, BaVec3d<double>* dv) const;

  bool saveStream(IO::OutStream* stream, ErrorLog* log, int param1, int param2) const;
  bool loadStream(IO::InStream* stream, ErrorLog* log, int param1, int param2);

private:
  std::uint32_t getFileDataSize() const;
  void copyFrom(const PolynomSurface& other);

  unsigned int m_orderU = 1;
  unsigned int m_orderV = 1;
  StorageMatrix<double> m_parameter;
};

} // namespace Geometry
} // namespace Kyb
