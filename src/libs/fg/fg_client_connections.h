#pragma once

#include "fg_global.h"
#include "fg_online_records.h"
#include "fg_ref_point_id.h"

#include "KybMutex.h"
#include "os_thread.h"

#include "ext_module_error.h"

#include <QEvent>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace ExtModule
{
class Connection;
class ConnectionDataListener;
} // namespace ExtModule

namespace Kyb::FGClient
{
class Client;
class ClientConnection;
class LiveVideoConnection;
class ThreadConnection;

// Code of a broken server connection, stored for every failed transfer.
inline constexpr int BROKEN_CONNECTION_CODE = 3;

// The command channel: every remote call writes {function, size}, the
// argument bytes, and reads the status, then on status 0 the fixed result
// record and the result code. One call at a time, whole.
class KYBFGRABBER_EXPORT CommandConnection
{
public:
  explicit CommandConnection(Client* client);
  virtual ~CommandConnection();
  CommandConnection(const CommandConnection&) = delete;
  CommandConnection& operator=(const CommandConnection&) = delete;

  ExtModule::Connection& getConnection() { return *m_connection; }

  // The code variable receives the status, or the result code after a zero
  // status, or 3 when the connection failed; true when it ends 0. Records
  // are raw little-endian bytes; an empty span sends or reads nothing.
  bool callServer(int function, std::span<const char> arguments, std::span<char> result, int* code);
  bool callServer(int function, std::span<const char> arguments, int* code)
  {
    return callServer(function, arguments, {}, code);
  }
  bool callServer(int function, int* code) { return callServer(function, {}, {}, code); }

  // Tells the server that the client goes away: {17, 0} without a reply and
  // without waiting for a call in progress.
  void sendCloseNotice();
  // Makes a call that waits for a server that stopped answering return with code 3.
  void interrupt();

private:
  class AutoError;

  std::unique_ptr<ExtModule::Connection> m_connection;
  Mutex m_mutex;
  Client* m_client;
};

// A channel the server pushes on: its thread reads 8-byte headers and posts
// one event per message to the receiver; the receiver acknowledges from its
// own thread once the data are consumed.
class KYBFGRABBER_EXPORT ClientConnection : public Thread
{
public:
  ~ClientConnection() override;

  ExtModule::Connection& getConnection() { return *m_connection; }
  QObject* getReceiver() const { return m_receiver; }
  void setReportErrors(bool report);
  bool reportErrors();

protected:
  ClientConnection(QObject* receiver, unsigned int bufferSize, ExtModule::ConnectionDataListener* listener);
  void run() override;
  // Writes an acknowledgement; a failed write posts a connection error.
  bool acknowledge(std::int32_t code, std::int32_t value);

private:
  std::unique_ptr<ExtModule::Connection> m_connection;
  QObject* m_receiver;
  std::int32_t m_reportErrors = 1;
  std::unique_ptr<ExtModule::ConnectionDataListener> m_listener;
};

// Buffer-ready signals ('B') and asynchronous server errors ('U').
class KYBFGRABBER_EXPORT LiveVideoConnection : public ClientConnection
{
public:
  static constexpr std::int32_t BUFFER_READY = 66;
  static constexpr std::int32_t BUFFER_ACK = 67;
  static constexpr std::int32_t ASYNC_ERROR = 85;

  LiveVideoConnection(Client* client, QObject* notifier);
  bool acknowledgeImage(std::uint32_t buffer) { return acknowledge(BUFFER_ACK, std::int32_t(buffer)); }
  Client* getClient() const { return m_client; }

private:
  class DataListener;
  Client* m_client;
};

// Real-time sensor data: each header's code selects the payload behind it.
class KYBFGRABBER_EXPORT ThreadConnection : public ClientConnection
{
public:
  enum Message : std::int32_t
  {
    SENSOR_MOVEMENT = 120,
    SENSOR_POSITION = 121,
    ADJUST_REF_SHUTTER = 122,
    REF_POINT_IDENTIFICATION = 193,
    CAL_POSITION = 199,
    TRACKER_FRAME = 0x10100
  };

  explicit ThreadConnection(QObject* notifier);
  bool acknowledgeEvent(std::int32_t code, std::int32_t tag) { return acknowledge(code, tag); }

private:
  class DataListener;
};

// Events from the channel threads to the notifier.
enum EventType
{
  CONNECTION_ERROR_EVENT = QEvent::User,
  VIDEO_SIGNAL_EVENT = QEvent::User + 1,
  ASYNC_ERROR_EVENT = QEvent::User + 2,
  SENSOR_MOVEMENT_EVENT = QEvent::User + 3,
  SENSOR_POSITION_EVENT = QEvent::User + 4,
  ADJUST_REF_SHUTTER_EVENT = QEvent::User + 5,
  REF_POINT_IDENTIFICATION_EVENT = QEvent::User + 6,
  TRACKER_FRAME_EVENT = QEvent::User + 7,
  SENSOR_CAL_POSITION_EVENT = QEvent::User + 8
};

class KYBFGRABBER_EXPORT ConnectionErrorEvent : public QEvent
{
public:
  ConnectionErrorEvent(ClientConnection* connection, const ExtModule::ModuleError& error)
      : QEvent(Type(CONNECTION_ERROR_EVENT)),
        connection(connection),
        error(error)
  {}
  ~ConnectionErrorEvent() override;
  ClientConnection* connection;
  ExtModule::ModuleError error;
};

class KYBFGRABBER_EXPORT VideoSignalEvent : public QEvent
{
public:
  VideoSignalEvent(LiveVideoConnection* connection, std::uint32_t buffer)
      : QEvent(Type(VIDEO_SIGNAL_EVENT)),
        connection(connection),
        buffer(buffer)
  {}
  ~VideoSignalEvent() override;
  LiveVideoConnection* connection;
  std::uint32_t buffer;
};

class KYBFGRABBER_EXPORT AsyncErrorEvent : public QEvent
{
public:
  // The code becomes the client's last error when the event is handled, on
  // the thread of the calls: set on the listener thread, a call ending at the
  // same moment could overwrite it with its own code.
  AsyncErrorEvent(Client* client, std::int32_t code) : QEvent(Type(ASYNC_ERROR_EVENT)), client(client), code(code) {}
  ~AsyncErrorEvent() override;
  Client* client;
  std::int32_t code;
};

class KYBFGRABBER_EXPORT RealTimeEvent : public QEvent
{
public:
  RealTimeEvent(EventType type, ThreadConnection* connection, std::int32_t code, std::int32_t tag)
      : QEvent(Type(type)),
        connection(connection),
        code(code),
        tag(tag)
  {}
  ~RealTimeEvent() override;
  ThreadConnection* connection;
  std::int32_t code;
  std::int32_t tag;
};

class KYBFGRABBER_EXPORT SensorMovementEvent : public RealTimeEvent
{
public:
  using RealTimeEvent::RealTimeEvent;
  ~SensorMovementEvent() override;
  FG::MovementInformation movement;
};

class KYBFGRABBER_EXPORT SensorPositionEvent : public RealTimeEvent
{
public:
  using RealTimeEvent::RealTimeEvent;
  ~SensorPositionEvent() override;
  FG::SensorPosition position;
  std::vector<BaPoint3d<double>> points;
  std::vector<BaVec2d<double>> firstImagePoints;
  std::vector<BaVec2d<double>> secondImagePoints;
};

class KYBFGRABBER_EXPORT AdjustRefShutterEvent : public RealTimeEvent
{
public:
  using RealTimeEvent::RealTimeEvent;
  ~AdjustRefShutterEvent() override;
  bool flag = false;
  double referenceShutter = 0.0;
  FG::ShutterAdjustError_t error{};
};

class KYBFGRABBER_EXPORT RefPointIdentificationEvent : public RealTimeEvent
{
public:
  using RealTimeEvent::RealTimeEvent;
  ~RefPointIdentificationEvent() override;
  std::vector<FG::RefPointIdResult> results;
};

class KYBFGRABBER_EXPORT TrackerFrameEvent : public RealTimeEvent
{
public:
  using RealTimeEvent::RealTimeEvent;
  ~TrackerFrameEvent() override;
  std::vector<FG::NetTrackSignalMarker> markers;
  std::vector<std::uint32_t> buffers;
};

class KYBFGRABBER_EXPORT SensorCalPositionEvent : public RealTimeEvent
{
public:
  using RealTimeEvent::RealTimeEvent;
  ~SensorCalPositionEvent() override;
  FG::CalPositionInfo info;
};

} // namespace Kyb::FGClient
