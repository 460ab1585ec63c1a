#pragma once

// A grabber connected to the in-process stand-in, with the state that the
// hardware initialisation would have stored.
#include "KybGrabber.h"
#include "fg_client.h"
#include "fg_standin_support.h"

#include "kyb_error.h"

#include <gtest/gtest.h>

namespace Kyb
{
class GrabberTestAccess
{
public:
  static void initialize(Grabber* grabber, const std::vector<Grabber::Camera>& cameras, std::uint32_t width,
                         std::uint32_t height, std::uint32_t bitsPerPixel)
  {
    grabber->m_initialized = true;
    grabber->m_cameras = cameras;
    grabber->m_imageWidth = width;
    grabber->m_imageHeight = height;
    grabber->m_bitsPerPixel = bitsPerPixel;
  }
  static void setCameras(Grabber* grabber, const std::vector<Grabber::Camera>& cameras)
  {
    grabber->m_cameras = cameras;
  }
  static void setShutterLimits(Grabber* grabber, FG::DriverType_t driver, const Time& minimum, const Time& maximum,
                               const Time& extendedMaximum, const Time& defaultTime)
  {
    grabber->m_shutterAvailable = true;
    grabber->m_driverType = driver;
    grabber->m_minShutterTime = minimum;
    grabber->m_maxShutterTime = maximum;
    grabber->m_extendedMaxShutterTime = extendedMaximum;
    grabber->m_defaultShutterTime = defaultTime;
  }
  static void setSequenceMode(Grabber* grabber, bool possible) { grabber->m_sequenceMode = possible; }
};
} // namespace Kyb

namespace FGTest
{
inline Kyb::CameraType cameraType(unsigned int width, unsigned int height)
{
  Kyb::CameraType camera;
  camera.setWidth(width);
  camera.setHeight(height);
  return camera;
}

// Starts the stand-in with a scenario and a grabber on it; the transfer
// memory holds one 8-bit image of the given size.
class GrabberTest : public ::testing::Test
{
protected:
  void start(const QString& scenario, unsigned int width = 8, unsigned int height = 4, unsigned int bpp = 8,
             std::vector<Kyb::Grabber::Camera> cameras = {{0, 0}, {0, 1}, {1, 0}})
  {
    scenarioPath = sandbox.writeScenario(scenario);
    server = std::make_unique<InProcessServer>(scenarioPath.toStdString(),
                                               (scenarioPath + QStringLiteral(".log")).toStdString());
    grabber = std::make_unique<Kyb::Grabber>(QString());
    ASSERT_TRUE(grabber->getClientObject()->startServer(ExtModule::ModuleClientBase::START_AUTO,
                                                        cameraType(width, height), &log))
        << log.getLog().toStdString();
    Kyb::GrabberTestAccess::initialize(grabber.get(), cameras, width, height, bpp);
  }

  // Closes the grabber and returns the requests the stand-in logged after
  // the handshake, without the close notice.
  QStringList finish()
  {
    grabber.reset();
    server->join();
    QStringList lines = sandbox.readLog();
    lines.removeIf([](const QString& line) {
      return line.startsWith(QStringLiteral("65535 ")) || line == QStringLiteral("17 0 ");
    });
    return lines;
  }

  std::unique_ptr<QCoreApplication> application = makeApplication();
  Sandbox sandbox;
  QString scenarioPath;
  std::unique_ptr<InProcessServer> server;
  std::unique_ptr<Kyb::Grabber> grabber;
  Kyb::ErrorLog log;
};

// The hex text of little-endian 32-bit words, as the stand-in logs them.
inline QString wordsHex(std::initializer_list<std::uint32_t> words)
{
  QByteArray bytes;
  for (std::uint32_t word : words)
    bytes += QByteArray(reinterpret_cast<const char*>(&word), 4);
  return QString::fromLatin1(bytes.toHex());
}

} // namespace FGTest
