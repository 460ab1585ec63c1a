#include "fg_client.h"

#include "fg_bytes.h"
#include "fg_client_connections.h"

#include "kyb_camera_type.h"
#include "kyb_error.h"
#include "kyb_init.h"
#include "kyb_os.h"
#include "kyb_translator.h"

#include "ext_connection.h"
#include "ext_module_error.h"
#include "ext_shared_memory.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <iostream>

namespace Kyb::FGClient
{
namespace
{
constexpr unsigned int MANUAL_START_TIMEOUT_MS = 200;

// The installation root; a process that has not run the start-up (a tool, a
// test) takes it from KYB like the start-up would.
QString softwareDirectory()
{
  const QString& directory = KybInit::getSoftwareDirectory();
  return directory.isEmpty() ? qEnvironmentVariable("KYB") : directory;
}

// The portable form of a directory: itself when it exists.
bool portableDirectory(const QString& path, QByteArray* out)
{
  if (!QFileInfo(path).isDir())
    return false;
  *out = QFile::encodeName(QDir::cleanPath(path));
  return true;
}

void putWord(QByteArray* out, std::uint32_t value)
{
  char bytes[4];
  FG::putValue(bytes, value);
  out->append(bytes, 4);
}
} // namespace

// Undoes a failed start: takes everything down and logs the channel's error.
class Client::StartGuard
{
public:
  StartGuard(Client* client, ErrorLog* log) : m_client(client), m_log(log) {}
  StartGuard(const StartGuard&) = delete;
  StartGuard& operator=(const StartGuard&) = delete;
  ~StartGuard()
  {
    if (!m_client)
      return;
    m_client->closeOnError();
    if (m_log)
      *m_log << QString::fromStdString(error.getFullErrorText()) << END_LOG;
  }
  void disarm() { m_client = nullptr; }

  ExtModule::ModuleError error;

private:
  Client* m_client;
  ErrorLog* m_log;
};

ServerNotifier::ServerNotifier() = default;
ServerNotifier::~ServerNotifier() = default;

bool ServerNotifier::event(QEvent* event)
{
  switch (int(event->type()))
  {
  case VIDEO_SIGNAL_EVENT:
  {
    auto* video = static_cast<VideoSignalEvent*>(event);
    Q_EMIT notifyOnImageSignal(video->buffer);
    video->connection->acknowledgeImage(video->buffer);
    return true;
  }
  case ASYNC_ERROR_EVENT:
  {
    auto* asyncError = static_cast<AsyncErrorEvent*>(event);
    asyncError->client->setLastErrorCode(asyncError->code);
    Q_EMIT asyncErrorSignal(true, asyncError->code);
    return true;
  }
  case CONNECTION_ERROR_EVENT:
    Q_EMIT asyncErrorSignal(false, BROKEN_CONNECTION_CODE);
    return true;
  default:
    if (event->type() >= QEvent::Type(SENSOR_MOVEMENT_EVENT) &&
        event->type() <= QEvent::Type(SENSOR_CAL_POSITION_EVENT))
    {
      emitRealTimeSignal(event);
      auto* realTime = static_cast<RealTimeEvent*>(event);
      realTime->connection->acknowledgeEvent(realTime->code, realTime->tag);
      return true;
    }
    return QObject::event(event);
  }
}

void ServerNotifier::emitRealTimeSignal(QEvent* event)
{
  switch (int(event->type()))
  {
  case SENSOR_MOVEMENT_EVENT:
    Q_EMIT sensorMovementSignal(static_cast<SensorMovementEvent*>(event)->movement);
    break;
  case SENSOR_POSITION_EVENT:
  {
    auto* position = static_cast<SensorPositionEvent*>(event);
    Q_EMIT sensorPositionSignal(position->position, position->points, position->firstImagePoints,
                                position->secondImagePoints);
    break;
  }
  case ADJUST_REF_SHUTTER_EVENT:
  {
    auto* adjustment = static_cast<AdjustRefShutterEvent*>(event);
    Q_EMIT sensorAdjustRefShutterSignal(adjustment->flag, adjustment->referenceShutter, adjustment->error);
    break;
  }
  case REF_POINT_IDENTIFICATION_EVENT:
    Q_EMIT refPointIdentificationSignal(static_cast<RefPointIdentificationEvent*>(event)->results);
    break;
  case TRACKER_FRAME_EVENT:
  {
    auto* frame = static_cast<TrackerFrameEvent*>(event);
    Q_EMIT trackMarkerSignal(frame->markers);
    for (std::uint32_t buffer : frame->buffers)
      Q_EMIT notifyOnImageSignal(buffer);
    break;
  }
  case SENSOR_CAL_POSITION_EVENT:
    Q_EMIT sensorCalPositionSignal(static_cast<SensorCalPositionEvent*>(event)->info);
    break;
  default:
    throw ProgError("Kyb::FGClient::ServerNotifier::event", "fg_client", __LINE__, "unhandled real time event type.");
  }
}

Client::Client(const QString& serverProgram)
    : ModuleClientBase(MODULE_NAME, PROTOCOL_VERSION),
      m_serverProgram(serverProgram),
      m_transferMemory(std::make_unique<ExtModule::SharedMemory>(0u)),
      m_errorMutex(KYB_LOCATION)
{
  m_serverNotifier.reset(new ServerNotifier);
  m_commandConnection = std::make_unique<CommandConnection>(this);
  m_liveVideoConnection = std::make_unique<LiveVideoConnection>(this, m_serverNotifier.get());
  m_threadConnection = std::make_unique<ThreadConnection>(m_serverNotifier.get());
}

Client::~Client()
{
  // Running channel threads must not be destroyed: an owner that did not
  // close the server gets it taken down here.
  if (m_liveVideoConnection->isRunning() || m_threadConnection->isRunning())
    closeOnError();
  m_liveVideoConnection.reset();
  m_threadConnection.reset();
  m_commandConnection.reset();
  m_serverNotifier.reset();
  if (m_transferMemory->isValid())
    m_transferMemory->release();
}

void Client::storeModuleLog(const std::string&, const std::string&) {}

int Client::getLastErrorCode() const
{
  AutoMutex lock(&m_errorMutex);
  return m_lastErrorCode;
}

void Client::setLastErrorCode(int code)
{
  AutoMutex lock(&m_errorMutex);
  m_lastErrorCode = code;
}

bool Client::startServer(const QStringList& arguments, const CameraType& camera, ErrorLog* log)
{
  return startServer(START_PROGRAM, arguments, camera, log);
}

bool Client::startServer(StartMode_t mode, const CameraType& camera, ErrorLog* log)
{
  return startServer(mode, QStringList(), camera, log);
}

bool Client::startServer(StartMode_t mode, const QStringList& arguments, const CameraType& camera, ErrorLog* log)
{
  StartGuard guard(this, log);
  if (m_serverProgram.isEmpty())
    mode = START_MANUAL;
  m_transferMemory->setKey(getSharedMemoryKey(OS::getPID(), "-SHM").c_str());
  m_transferMemory->setSize(camera.getHeight() * camera.getWidth());
  if (!m_transferMemory->create())
  {
    guard.error.set(ExtModule::ModuleError::ERROR_SHARED_MEMORY);
    return false;
  }

  const QByteArray program = QFile::encodeName(QFileInfo(m_serverProgram).fileName());
  const QString root = softwareDirectory();
  QByteArray serverDir = QFile::encodeName(root + QStringLiteral("/bin"));
  QByteArray libraryDir = QFile::encodeName(root + QStringLiteral("/lib"));
  const bool converted = mode == START_MANUAL || (portableDirectory(root + QStringLiteral("/bin"), &serverDir) &&
                                                  portableDirectory(root + QStringLiteral("/lib"), &libraryDir));
  setManualStartTimeout(mode == START_PROGRAM ? 0 : MANUAL_START_TIMEOUT_MS);
  if (!converted)
  {
    m_transferMemory->release();
    if (log)
      *log << translate("FGClient_err", "cannot get portable server directory name.") << END_LOG;
    guard.disarm();
    return false;
  }

  m_commandConnection->getConnection().clearInterruptFlag();
  if (!start(program.constData(), serverDir.constData(), libraryDir.constData(), mode,
             &m_commandConnection->getConnection(), "-CMD", &guard.error))
  {
    m_transferMemory->release();
    return false;
  }

  QByteArray handshake;
  createHandshakeData(m_transferMemory->getSize(), m_transferMemory->getKey(), arguments, &handshake);
  int code = 0;
  if (!m_commandConnection->callServer(
          HANDSHAKE_FUNCTION, std::span<const char>(handshake.constData(), std::size_t(handshake.size())), &code))
  {
    guard.error.set(ExtModule::ModuleError::ERROR_MODULE_LINK);
    m_transferMemory->release();
    return false;
  }

  if (!connectPushedChannels(getManualStartTimeout(), &guard.error))
  {
    m_transferMemory->release();
    return false;
  }
  m_liveVideoConnection->start(QThread::InheritPriority);
  m_threadConnection->start(QThread::InheritPriority);
  guard.disarm();
  return true;
}

bool Client::connectPushedChannels(unsigned int timeout, ExtModule::ModuleError* error)
{
  m_liveVideoConnection->getConnection().setKey(getConnectionKey(useGenericKeys(), "-VIDEO").c_str());
  m_threadConnection->getConnection().setKey(getConnectionKey(useGenericKeys(), "-THREAD").c_str());
  for (ClientConnection* connection : {static_cast<ClientConnection*>(m_liveVideoConnection.get()),
                                       static_cast<ClientConnection*>(m_threadConnection.get())})
  {
    connection->getConnection().clearInterruptFlag();
    connection->setReportErrors(true);
  }
  return m_liveVideoConnection->getConnection().connectToServerEx(timeout, ExtModule::OS::NOPID(), error) &&
         m_threadConnection->getConnection().connectToServerEx(timeout, ExtModule::OS::NOPID(), error);
}

bool Client::closeServer(ErrorLog* log)
{
  StartGuard guard(this, log);
  if (!m_liveVideoConnection->getConnection().interruptWaiting(&guard.error) ||
      !m_threadConnection->getConnection().interruptWaiting(&guard.error))
    return false;
  guard.disarm();
  m_liveVideoConnection->wait();
  m_threadConnection->wait();
  m_liveVideoConnection->getConnection().closeConnection();
  m_threadConnection->getConnection().closeConnection();
  m_commandConnection->getConnection().closeConnection();
  stopModule(getStopTimeout(), true);
  m_transferMemory->release();
  return true;
}

// Threads are never cancelled: the interrupt ends their blocking reads, so
// waiting for them without a limit is safe.
void Client::closeOnError()
{
  ExtModule::ModuleError ignored;
  m_liveVideoConnection->getConnection().interruptWaiting(&ignored);
  m_threadConnection->getConnection().interruptWaiting(&ignored);
  m_commandConnection->interrupt();
  stopModule(getStopTimeout(), true);
  m_liveVideoConnection->wait();
  m_threadConnection->wait();
  m_liveVideoConnection->getConnection().closeConnection();
  m_threadConnection->getConnection().closeConnection();
  m_commandConnection->getConnection().closeConnection();
  m_transferMemory->release();
}

void Client::setClosingState()
{
  m_liveVideoConnection->setReportErrors(false);
  m_threadConnection->setReportErrors(false);
}

void createHandshakeData(unsigned int size, const std::string& key, const QStringList& arguments, QByteArray* out)
{
  out->clear();
  putWord(out, size);
  putWord(out, std::uint32_t(key.size()));
  out->append(key.data(), qsizetype(key.size()));
  putWord(out, std::uint32_t(arguments.size()));
  for (const QString& argument : arguments)
  {
    const QByteArray text = argument.toUtf8();
    putWord(out, std::uint32_t(text.size()));
    out->append(text);
  }
}

bool parseHandshakeData(unsigned int* size, std::string* key, QStringList* arguments, const QByteArray& data)
{
  qsizetype at = 0;
  auto take = [&](std::uint32_t* value) {
    if (data.size() - at < 4)
      return false;
    FG::takeValue(data.constData() + at, value);
    at += 4;
    return true;
  };
  auto takeBytes = [&](QByteArray* bytes) {
    std::uint32_t length = 0;
    if (!take(&length) || std::uint64_t(data.size() - at) < length)
      return false;
    *bytes = data.mid(at, qsizetype(length));
    at += qsizetype(length);
    return true;
  };
  std::uint32_t memorySize = 0;
  std::uint32_t count = 0;
  QByteArray keyBytes;
  if (!take(&memorySize) || !takeBytes(&keyBytes) || !take(&count))
    return false;
  QStringList parsed;
  for (std::uint32_t i = 0; i < count; ++i)
  {
    QByteArray text;
    if (!takeBytes(&text))
      return false;
    parsed << QString::fromUtf8(text);
  }
  *size = memorySize;
  *key = keyBytes.toStdString();
  *arguments << parsed;
  return true;
}

} // namespace Kyb::FGClient
