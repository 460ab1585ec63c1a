#include "KybGrabber.h"
#include "fg_server_functions.h"

#include "fg_client.h"
#include "fg_client_connections.h"
#include "fg_online_tracker.h"
#include "fg_sensor_controller.h"
#include "fg_software_trigger.h"

#include "kyb_error.h"

#include <istream>
#include <ostream>

namespace Kyb
{
Grabber::Grabber(const QString& serverProgram) : m_client(std::make_unique<FGClient::Client>(serverProgram))
{
  m_onlineTrackerCommands = std::make_unique<FG::OnlineTrackerCommands>(this);
  m_softwareTriggerCommands = std::make_unique<FG::SoftwareTriggerCommands>(this);
  m_sensorControllerCommands = std::make_unique<FG::SensorControllerCommands>();
}

Grabber::Grabber(const QString&, LinkMode_t) : Grabber(QString()) {}

Grabber::~Grabber()
{
  if (m_initialized)
    shutDownServer();
}

// The server must not outlive its client: tell it we go, then take the
// channels down without reports.
void Grabber::shutDownServer()
{
  m_initialized = false;
  m_liveVideoRunning = false;
  m_client->setClosingState();
  m_client->getCommandConnection()->sendCloseNotice();
  ErrorLog discarded;
  m_client->closeServer(&discarded);
}

FGClient::CommandConnection* Grabber::getCommandConnection() const
{
  return m_client->getCommandConnection();
}

bool Grabber::callServer(int function, std::span<const char> arguments, std::span<char> result, ErrorLog* log)
{
  int code = 0;
  if (getCommandConnection()->callServer(function, arguments, result, &code))
    return true;
  translateResultCode(code, log, false);
  return false;
}

void Grabber::setMinSnapImageBuffer(unsigned int buffer)
{
  if (buffer > m_minSnapImageBuffer)
    m_minSnapImageBuffer = buffer;
}

bool Grabber::isLoadOrSaveServer() const
{
  return (m_client->isServerStartedByHand() && m_loadOrSaveServer) || !m_saveDirectory.isEmpty();
}

std::vector<Grabber::Camera> Grabber::getInitializedCameras() const
{
  FG::requireInitialized(*this, "Kyb::Grabber::getInitializedCameras", "fg_manage", "Grabber is not initialized!");
  return m_cameras;
}

void Grabber::getCameraIdentifier(std::vector<QString>* identifiers, bool* valid) const
{
  *identifiers = m_cameraIdentifiers;
  *valid = m_cameraIdentifiersValid;
}

std::uint32_t Grabber::getImageWidth() const
{
  FG::requireInitialized(*this, "Kyb::Grabber::getImageWidth", "fg_manage");
  return m_imageWidth;
}

std::uint32_t Grabber::getImageHeight() const
{
  FG::requireInitialized(*this, "Kyb::Grabber::getImageHeight", "fg_manage");
  return m_imageHeight;
}

std::uint32_t Grabber::getBitPerPixel() const
{
  FG::requireInitialized(*this, "Kyb::Grabber::getBitPerPixel", "fg_manage");
  return m_bitsPerPixel;
}

FG::FrameMode_t Grabber::getFrameMode() const
{
  FG::requireInitialized(*this, "Kyb::Grabber::getFrameMode", "fg_manage");
  return m_frameMode;
}

bool Grabber::isFP() const
{
  FG::requireInitialized(*this, "Kyb::Grabber::isFP", "fg_init", "Grabber object is not initialized!");
  return m_fpHardware;
}

bool Grabber::isExternalTriggerPossible() const
{
  FG::requireInitialized(*this, "Kyb::Grabber::isExternalTriggerPossible", "fg_init",
                         "Grabber object is not initialized!");
  return m_externalTrigger;
}

bool Grabber::isAutomaticSnapByCounterPossible() const
{
  FG::requireInitialized(*this, "Kyb::Grabber::isAutomaticSnapByCounterPossible", "fg_init",
                         "Grabber object is not initialized!");
  return m_automaticSnapByCounter;
}

bool Grabber::isFastSnapPossible() const
{
  FG::requireInitialized(*this, "Kyb::Grabber::isFastSnapPossible", "fg_init", "Grabber object is not initialized!");
  return m_fastSnap;
}

bool Grabber::isRingbufferPossible() const
{
  FG::requireInitialized(*this, "Kyb::Grabber::isRingbufferPossible", "fg_init", "Grabber object is not initialized!");
  return m_ringBuffer;
}

bool Grabber::isSequenceModePossible() const
{
  FG::requireInitialized(*this, "Kyb::Grabber::isSequenceModePossible", "fg_init",
                         "Grabber object is not initialized!");
  return m_sequenceMode;
}

std::uint32_t Grabber::getSerialPort() const
{
  FG::requireInitialized(*this, "Kyb::Grabber::getSerialPort", "fg_init", "Grabber object is not initialized!");
  return m_serialPort;
}

FG::DriverType_t Grabber::getDriverType() const
{
  FG::requireInitialized(*this, "Kyb::Grabber::getDriverType", "fg_init", "Grabber object is not initialized!");
  return m_driverType;
}

bool Grabber::isFirewire() const
{
  for (const Camera& camera : m_cameras)
    if (camera.board >= 8 && camera.board <= 15)
      return true;
  return false;
}

QString Grabber::getItifgVersionString(unsigned int version)
{
  return QStringLiteral("%1.%2.%3-%4")
      .arg(version >> 24)
      .arg((version >> 16) & 0xff)
      .arg((version >> 8) & 0xff)
      .arg(version & 0xff);
}

bool Grabber::checkItifgVersion(unsigned int have, unsigned int need)
{
  return (have >> 8) == (need >> 8) && (have & 0xff) >= (need & 0xff);
}

bool operator==(const Grabber::Camera& a, const Grabber::Camera& b)
{
  return a.board == b.board && a.camera == b.camera;
}

std::ostream& operator<<(std::ostream& stream, const Grabber::Camera& camera)
{
  return stream << camera.board << ' ' << camera.camera;
}

std::istream& operator>>(std::istream& stream, Grabber::Camera& camera)
{
  return stream >> camera.board >> camera.camera;
}

} // namespace Kyb
