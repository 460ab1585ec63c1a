#include "geo_poly_surface.h"

#include "io_istream.h"
#include "io_ostream.h"
#include "io_stream.h"
#include "kyb_translator.h"

namespace Kyb::Geometry
{
namespace
{
constexpr std::uint32_t BLOCK_VERSION = 1;
constexpr unsigned int COORDINATES = 3;

[[noreturn]] void wrongOrder(const char* function)
{
  progError(function, "geo_poly_surface", __LINE__, "wrong order for u/v");
}

QString errorText(const char* text)
{
  return translate("Geometry_err", text);
}
} // namespace

PolynomSurface::PolynomSurface() : m_parameter(1, COORDINATES)
{
  for (unsigned int k = 0; k < COORDINATES; ++k)
    m_parameter(k, 0) = 0.0;
}

PolynomSurface::PolynomSurface(unsigned int orderU, unsigned int orderV)
{
  if (orderU < 2 || orderV < 2)
    wrongOrder("Kyb::Geometry::PolynomSurface::PolynomSurface");
  setOrder(orderU, orderV);
}

PolynomSurface::PolynomSurface(const PolynomSurface& other)
{
  copyFrom(other);
}

PolynomSurface& PolynomSurface::operator=(const PolynomSurface& other)
{
  copyFrom(other);
  return *this;
}

void PolynomSurface::copyFrom(const PolynomSurface& other)
{
  // Copied directly, so the 1 x 1 default surface copies too.
  m_orderU = other.m_orderU;
  m_orderV = other.m_orderV;
  m_parameter.setMatrix(other.m_parameter, true);
}

void PolynomSurface::setOrder(unsigned int orderU, unsigned int orderV)
{
  if (orderU < 2 || orderV < 2)
    wrongOrder("Kyb::Geometry::PolynomSurface::setOrder");
  m_parameter.resize(orderU * orderV, COORDINATES);
  m_orderU = orderU;
  m_orderV = orderV;
}

void PolynomSurface::setParameter(const StorageMatrix<double>& parameter)
{
  if (parameter.getHeight() != COORDINATES || parameter.getWidth() != m_orderU * m_orderV)
    progError("Kyb::Geometry::PolynomSurface::setParameter", "geo_poly_surface", __LINE__, "wrong matrix for order");
  m_parameter.setMatrix(parameter, true);
}

BaVec3d<double> PolynomSurface::getPoint(double u, double v) const
{
  double result[COORDINATES];
  for (unsigned int k = 0; k < COORDINATES; ++k)
  {
    double sum = 0.0;
    for (unsigned int j = m_orderV; j-- > 0;)
    {
      const double* row = m_parameter[k] + j * m_orderU;
      double value = 0.0;
      for (unsigned int i = m_orderU; i-- > 0;)
        value = row[i] + u * value;
      sum = value + v * sum;
    }
    result[k] = sum;
  }
  return {result[0], result[1], result[2]};
}

BaVec3d<double> PolynomSurface::getPoint(double u, double v, BaVec3d<double>* du, BaVec3d<double>* dv) const
{
  double point[COORDINATES], derivU[COORDINATES], derivV[COORDINATES];
  for (unsigned int k = 0; k < COORDINATES; ++k)
  {
    double sum = 0.0, sumU = 0.0, sumV = 0.0;
    for (unsigned int j = m_orderV; j-- > 0;)
    {
      const double* row = m_parameter[k] + j * m_orderU;
      double value = 0.0, deriv = 0.0;
      for (unsigned int i = m_orderU; i-- > 0;)
      {
        deriv = value + u * deriv;
        value = row[i] + u * value;
      }
      sumV = sum + v * sumV;
      sum = value + v * sum;
      sumU = deriv + v * sumU;
    }
    point[k] = sum;
    derivU[k] = sumU;
    derivV[k] = sumV;
  }
  *du = {derivU[0], derivU[1], derivU[2]};
  *dv = {derivV[0], derivV[1], derivV[2]};
  return {point[0], point[1], point[2]};
}

std::uint32_t PolynomSurface::getFileDataSize() const
{
  const std::uint32_t coefficients = m_orderU ? 8 * m_parameter.getHeight() * m_parameter.getWidth() : 0;
  return IO::Stream::getBlockHeaderSize() + 8 + coefficients;
}

bool PolynomSurface::saveStream(IO::OutStream* stream, ErrorLog* log, int, int) const
{
  try
  {
    stream->beginBlock(getFileDataSize() - IO::Stream::getBlockHeaderSize(), BLOCK_VERSION);
    stream->writeUInt(m_orderU);
    stream->writeUInt(m_orderV);
    for (unsigned int k = 0; k < m_parameter.getHeight(); ++k)
      for (unsigned int c = 0; c < m_parameter.getWidth(); ++c)
        stream->writeDouble(m_parameter(k, c));
    stream->endBlock();
    return true;
  }
  catch (const Exception& e)
  {
    *log << e.getText() << END_LOG;
    return false;
  }
}

bool PolynomSurface::loadStream(IO::InStream* stream, ErrorLog* log, int, int)
{
  try
  {
    stream->openBlock();
    if (stream->getBlockVersion() != BLOCK_VERSION)
    {
      *log << errorText("invalid header block version") << END_LOG;
      return false;
    }
    unsigned int orderU = 0, orderV = 0;
    stream->readUInt(&orderU);
    stream->readUInt(&orderV);
    // Valid surfaces have orders of 2 or more; 1 x 1 is the unfilled default.
    const bool valid = (orderU >= 2 && orderV >= 2) || (orderU == 1 && orderV == 1);
    const std::uint64_t coefficients = std::uint64_t(orderU) * orderV * COORDINATES;
    if (!valid || coefficients * 8 > stream->getBlockSize())
    {
      *log << errorText("invalid polynomial surface order") << ' ' << orderU << 'x' << orderV << END_LOG;
      return false;
    }
    StorageMatrix<double> parameter(orderU * orderV, COORDINATES);
    for (unsigned int k = 0; k < COORDINATES; ++k)
      for (unsigned int c = 0; c < orderU * orderV; ++c)
        stream->readDouble(&parameter(k, c));
    stream->skipBlock();
    m_orderU = orderU;
    m_orderV = orderV;
    m_parameter.setMatrix(parameter, true);
    return true;
  }
  catch (const Exception& e)
  {
    *log << e.getText() << END_LOG;
    return false;
  }
}

} // namespace Kyb::Geometry
