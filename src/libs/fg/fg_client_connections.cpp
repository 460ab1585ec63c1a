#include "fg_client_connections.h"
#include "fg_server_functions.h"

#include "fg_bytes.h"
#include "fg_client.h"

#include "ext_connection.h"

#include <QCoreApplication>
#include <mutex>
#include <new>

namespace Kyb::FGClient
{
namespace
{
using ExtModule::Connection;
using ExtModule::ModuleError;

constexpr unsigned int HEADER_SIZE = 8;
constexpr unsigned int CLOSE_NOTICE_TIMEOUT_MS = 5000;
// Counts in pushed messages come from outside: anything above this is a broken message.
constexpr std::int32_t MAX_PUSHED_COUNT = 1000000;

// The connection's own lock, which guards the error-report flag.
class ConnectionLock : public ExtModule::AbstractMutex
{
public:
  void lock() override { m_mutex.lock(); }
  void unlock() override { m_mutex.unlock(); }
  bool tryLock() override { return m_mutex.try_lock(); }

private:
  std::mutex m_mutex;
};

std::int32_t headerValue(const char* data, unsigned int index)
{
  std::int32_t value = 0;
  FG::takeValue(data + 4 * index, &value);
  return value;
}

bool readCount(Connection* connection, std::int32_t* count, ModuleError* error)
{
  if (!connection->read(count, sizeof *count, Connection::TIMEOUT_INFINITE, error))
    return false;
  if (*count >= 0 && *count <= MAX_PUSHED_COUNT)
    return true;
  error->set(ModuleError::ERROR_BAD_SIGNAL);
  return false;
}

bool readBytes(Connection* connection, std::vector<char>* bytes, ModuleError* error)
{
  return bytes->empty() ||
         connection->read(bytes->data(), unsigned(bytes->size()), Connection::TIMEOUT_INFINITE, error);
}

void postEvent(QObject* receiver, QEvent* event)
{
  QCoreApplication::postEvent(receiver, event);
}
} // namespace

// Stores the outcome of one remote call: the code of a finished call, or 3 in
// the caller's variable and as the last error when the call broke off.
class CommandConnection::AutoError
{
public:
  AutoError(Client* client, Mutex* mutex, int* code) : m_client(client), m_mutex(mutex), m_code(code)
  {
    m_mutex->lock();
  }
  AutoError(const AutoError&) = delete;
  AutoError& operator=(const AutoError&) = delete;
  ~AutoError()
  {
    if (m_code)
      *m_code = BROKEN_CONNECTION_CODE;
    m_client->setLastErrorCode(m_code ? BROKEN_CONNECTION_CODE : m_finalCode);
    m_mutex->unlock("Kyb::FGClient::CommandConnection::auto_error::~auto_error", "FGClientConnections", 153);
  }
  void answered(int code)
  {
    m_finalCode = code;
    m_code = nullptr;
  }

private:
  Client* m_client;
  Mutex* m_mutex;
  int* m_code;
  int m_finalCode = 0;
};

CommandConnection::CommandConnection(Client* client)
    : m_connection(std::make_unique<Connection>()),
      m_mutex(KYB_LOCATION),
      m_client(client)
{}

CommandConnection::~CommandConnection() = default;

bool CommandConnection::callServer(int function, std::span<const char> arguments, std::span<char> result, int* code)
{
  ModuleError error;
  AutoError outcome(m_client, &m_mutex, code);
  const std::int32_t header[2] = {function, std::int32_t(arguments.size())};
  if (!m_connection->write(header, sizeof header, Connection::TIMEOUT_INFINITE, &error))
    return false;
  if (!arguments.empty() &&
      !m_connection->write(arguments.data(), unsigned(arguments.size()), Connection::TIMEOUT_INFINITE, &error))
    return false;
  std::int32_t word = 0;
  if (!m_connection->read(&word, sizeof word, Connection::TIMEOUT_INFINITE, &error))
    return false;
  *code = word;
  if (word != 0)
  {
    outcome.answered(word);
    return false;
  }
  if (!result.empty() &&
      !m_connection->read(result.data(), unsigned(result.size()), Connection::TIMEOUT_INFINITE, &error))
    return false;
  if (!m_connection->read(&word, sizeof word, Connection::TIMEOUT_INFINITE, &error))
    return false;
  *code = word;
  outcome.answered(word);
  return word == 0;
}

void CommandConnection::sendCloseNotice()
{
  const std::int32_t header[2] = {FG::Function::CLOSE_NOTICE, 0};
  ModuleError ignored;
  m_connection->write(header, sizeof header, CLOSE_NOTICE_TIMEOUT_MS, &ignored);
}

void CommandConnection::interrupt()
{
  ModuleError ignored;
  m_connection->interruptWaiting(&ignored);
}

ClientConnection::ClientConnection(QObject* receiver, unsigned int bufferSize,
                                   ExtModule::ConnectionDataListener* listener)
    : Thread(LOCK_GUI_OFF, KYB_LOCATION),
      m_connection(std::make_unique<Connection>(new ConnectionLock)),
      m_receiver(receiver),
      m_listener(listener)
{
  m_connection->setInitialBufferSize(bufferSize);
}

ClientConnection::~ClientConnection() = default;

void ClientConnection::setReportErrors(bool report)
{
  m_connection->lock();
  m_reportErrors = report ? 1 : 0;
  m_connection->unlock();
}

bool ClientConnection::reportErrors()
{
  m_connection->lock();
  const bool report = m_reportErrors != 0;
  m_connection->unlock();
  return report;
}

void ClientConnection::run()
{
  ModuleError error;
  m_connection->processInput(m_listener.get(), &error);
  if (reportErrors())
    postEvent(m_receiver, new ConnectionErrorEvent(this, error));
}

bool ClientConnection::acknowledge(std::int32_t code, std::int32_t value)
{
  if (!m_connection->isConnected())
    return true;
  const std::int32_t header[2] = {code, value};
  ModuleError error;
  if (m_connection->write(header, sizeof header, Connection::TIMEOUT_INFINITE, &error))
    return true;
  postEvent(m_receiver, new ConnectionErrorEvent(this, error));
  return false;
}

class LiveVideoConnection::DataListener : public ExtModule::ConnectionDataListener
{
public:
  explicit DataListener(LiveVideoConnection* owner) : m_owner(owner) {}

  bool onNewData(Connection*, const char* data, unsigned int size, ModuleError* error) override
  {
    if (size != HEADER_SIZE)
    {
      error->set(ModuleError::ERROR_BAD_SIGNAL);
      return false;
    }
    const std::int32_t code = headerValue(data, 0);
    const std::int32_t value = headerValue(data, 1);
    try
    {
      if (code == BUFFER_READY)
      {
        postEvent(m_owner->getReceiver(), new VideoSignalEvent(m_owner, std::uint32_t(value)));
      }
      else if (code == ASYNC_ERROR)
      {
        postEvent(m_owner->getReceiver(), new AsyncErrorEvent(m_owner->getClient(), value));
      }
      else
      {
        error->set(ModuleError::ERROR_BAD_SIGNAL);
        return false;
      }
    }
    catch (const std::bad_alloc&)
    {
      error->set(ModuleError::ERROR_OUT_OF_MEMORY);
      return false;
    }
    return true;
  }

private:
  LiveVideoConnection* m_owner;
};

LiveVideoConnection::LiveVideoConnection(Client* client, QObject* notifier)
    : ClientConnection(notifier, HEADER_SIZE, new DataListener(this)),
      m_client(client)
{}

class ThreadConnection::DataListener : public ExtModule::ConnectionDataListener
{
public:
  explicit DataListener(ThreadConnection* owner) : m_owner(owner) {}

  bool onNewData(Connection* connection, const char* data, unsigned int size, ModuleError* error) override
  {
    if (size != HEADER_SIZE)
    {
      error->set(ModuleError::ERROR_BAD_SIGNAL);
      return false;
    }
    const std::int32_t code = headerValue(data, 0);
    const std::int32_t tag = headerValue(data, 1);
    try
    {
      std::unique_ptr<RealTimeEvent> event = readMessage(connection, code, tag, error);
      if (!event)
        return false;
      postEvent(m_owner->getReceiver(), event.release());
    }
    catch (const std::bad_alloc&)
    {
      error->set(ModuleError::ERROR_OUT_OF_MEMORY);
      return false;
    }
    return true;
  }

private:
  std::unique_ptr<RealTimeEvent> readMessage(Connection* connection, std::int32_t code, std::int32_t tag,
                                             ModuleError* error)
  {
    switch (code)
    {
    case SENSOR_MOVEMENT:
      return readMovement(connection, tag, error);
    case SENSOR_POSITION:
      return readPosition(connection, tag, error);
    case ADJUST_REF_SHUTTER:
      return readShutterAdjustment(connection, tag, error);
    case REF_POINT_IDENTIFICATION:
      return readRefPoints(connection, tag, error);
    case CAL_POSITION:
      return readCalPosition(connection, tag, error);
    case TRACKER_FRAME:
      return readTrackerFrame(connection, tag, error);
    default:
      error->set(ModuleError::ERROR_BAD_SIGNAL);
      return nullptr;
    }
  }

  template <typename Event>
  std::unique_ptr<Event> makeEvent(EventType type, std::int32_t code, std::int32_t tag)
  {
    return std::make_unique<Event>(type, m_owner, code, tag);
  }

  std::unique_ptr<RealTimeEvent> readMovement(Connection* connection, std::int32_t tag, ModuleError* error)
  {
    auto event = makeEvent<SensorMovementEvent>(SENSOR_MOVEMENT_EVENT, SENSOR_MOVEMENT, tag);
    if (!connection->read(event->movement.bytes.data(), FG::MovementInformation::SIZE, Connection::TIMEOUT_INFINITE,
                          error))
      return nullptr;
    return event;
  }

  std::unique_ptr<RealTimeEvent> readPosition(Connection* connection, std::int32_t tag, ModuleError* error)
  {
    auto event = makeEvent<SensorPositionEvent>(SENSOR_POSITION_EVENT, SENSOR_POSITION, tag);
    std::vector<char> record(FG::SensorPosition::SIZE);
    std::int32_t n = 0;
    if (!readBytes(connection, &record, error) || !readCount(connection, &n, error))
      return nullptr;
    event->position.fromBytes(record.data());
    std::vector<char> points(std::size_t(n) * (24 + 4 + 16 + 16));
    if (!readBytes(connection, &points, error))
      return nullptr;
    const char* at = points.data();
    event->points.resize(std::size_t(n));
    for (BaPoint3d<double>& point : event->points)
    {
      at = FG::takeValue(at, &point.x);
      at = FG::takeValue(at, &point.y);
      at = FG::takeValue(at, &point.z);
    }
    for (BaPoint3d<double>& point : event->points)
    {
      std::int32_t number = 0;
      at = FG::takeValue(at, &number);
      point.index = number;
    }
    for (auto* imagePoints : {&event->firstImagePoints, &event->secondImagePoints})
    {
      imagePoints->resize(std::size_t(n));
      for (BaVec2d<double>& point : *imagePoints)
      {
        at = FG::takeValue(at, &point.x);
        at = FG::takeValue(at, &point.y);
      }
    }
    return event;
  }

  std::unique_ptr<RealTimeEvent> readShutterAdjustment(Connection* connection, std::int32_t tag, ModuleError* error)
  {
    auto event = makeEvent<AdjustRefShutterEvent>(ADJUST_REF_SHUTTER_EVENT, ADJUST_REF_SHUTTER, tag);
    std::vector<char> record(24);
    if (!readBytes(connection, &record, error))
      return nullptr;
    event->flag = record[1] != 0;
    FG::takeValue(record.data() + 8, &event->referenceShutter);
    std::int32_t kind = 0;
    FG::takeValue(record.data() + 16, &kind);
    event->error = FG::ShutterAdjustError_t(kind);
    return event;
  }

  std::unique_ptr<RealTimeEvent> readRefPoints(Connection* connection, std::int32_t tag, ModuleError* error)
  {
    auto event = makeEvent<RefPointIdentificationEvent>(REF_POINT_IDENTIFICATION_EVENT, REF_POINT_IDENTIFICATION, tag);
    std::int32_t count = 0;
    std::int32_t byteSize = 0;
    if (!connection->read(&count, 4, Connection::TIMEOUT_INFINITE, error) ||
        !connection->read(&byteSize, 4, Connection::TIMEOUT_INFINITE, error))
      return nullptr;
    // The records must fit the bytes that come with them.
    const std::int64_t needed = std::int64_t(count) * FG::RefPointIdResult::NETWORK_SIZE;
    if (count < 0 || count > MAX_PUSHED_COUNT || byteSize < 0 ||
        byteSize > std::int64_t(MAX_PUSHED_COUNT) * FG::RefPointIdResult::NETWORK_SIZE || needed > byteSize)
    {
      error->set(ModuleError::ERROR_BAD_SIGNAL);
      return nullptr;
    }
    std::vector<char> bytes(static_cast<std::size_t>(byteSize));
    if (!readBytes(connection, &bytes, error))
      return nullptr;
    event->results.resize(std::size_t(count));
    const char* at = bytes.data();
    for (FG::RefPointIdResult& result : event->results)
      at = result.unserialize(at, bytes.data() + bytes.size());
    return event;
  }

  std::unique_ptr<RealTimeEvent> readCalPosition(Connection* connection, std::int32_t tag, ModuleError* error)
  {
    auto event = makeEvent<SensorCalPositionEvent>(SENSOR_CAL_POSITION_EVENT, CAL_POSITION, tag);
    std::vector<char> record(FG::CalPositionInfo::SIZE);
    if (!readBytes(connection, &record, error))
      return nullptr;
    event->info.fromBytes(record.data());
    return event;
  }

  std::unique_ptr<RealTimeEvent> readTrackerFrame(Connection* connection, std::int32_t tag, ModuleError* error)
  {
    auto event = makeEvent<TrackerFrameEvent>(TRACKER_FRAME_EVENT, TRACKER_FRAME, tag);
    std::int32_t n = 0;
    if (!readCount(connection, &n, error))
      return nullptr;
    event->buffers.resize(std::size_t(n));
    if (n != 0 && !connection->read(event->buffers.data(), unsigned(4 * n), Connection::TIMEOUT_INFINITE, error))
      return nullptr;
    std::int32_t m = 0;
    if (!readCount(connection, &m, error))
      return nullptr;
    event->markers.resize(std::size_t(m));
    for (FG::NetTrackSignalMarker& marker : event->markers)
      if (!readMarker(connection, &marker, error))
        return nullptr;
    return event;
  }

  bool readMarker(Connection* connection, FG::NetTrackSignalMarker* marker, ModuleError* error)
  {
    std::int32_t head[2];
    if (!connection->read(head, sizeof head, Connection::TIMEOUT_INFINITE, error))
      return false;
    marker->id = head[0];
    if (head[1] < 0 || head[1] > FG::NetTrackSignalMarker::MAX_CAMERAS)
    {
      error->set(ModuleError::ERROR_BAD_SIGNAL);
      return false;
    }
    std::vector<char> rest(std::size_t(head[1]) * 16 + 3 * 8 + 8);
    if (!readBytes(connection, &rest, error))
      return false;
    const char* at = rest.data();
    marker->imagePoints.resize(std::size_t(head[1]));
    for (BaVec2d<double>& point : marker->imagePoints)
    {
      at = FG::takeValue(at, &point.x);
      at = FG::takeValue(at, &point.y);
    }
    for (double& value : marker->values)
      at = FG::takeValue(at, &value);
    std::memcpy(marker->extra.data(), at, marker->extra.size());
    return true;
  }

  ThreadConnection* m_owner;
};

ThreadConnection::ThreadConnection(QObject* notifier) : ClientConnection(notifier, HEADER_SIZE, new DataListener(this))
{}

ConnectionErrorEvent::~ConnectionErrorEvent() = default;
VideoSignalEvent::~VideoSignalEvent() = default;
AsyncErrorEvent::~AsyncErrorEvent() = default;
RealTimeEvent::~RealTimeEvent() = default;
SensorMovementEvent::~SensorMovementEvent() = default;
SensorPositionEvent::~SensorPositionEvent() = default;
AdjustRefShutterEvent::~AdjustRefShutterEvent() = default;
RefPointIdentificationEvent::~RefPointIdentificationEvent() = default;
TrackerFrameEvent::~TrackerFrameEvent() = default;
SensorCalPositionEvent::~SensorCalPositionEvent() = default;

} // namespace Kyb::FGClient
