#pragma once

#include "fg_global.h"
#include "fg_online_records.h"
#include "fg_ref_point_id.h"

#include "KybMutex.h"

#include "ext_module_client.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <string>
#include <vector>

class QByteArray;

namespace ExtModule
{
class SharedMemory;
}

namespace Kyb
{
class CameraType;
class ErrorLog;

namespace FGClient
{
class CommandConnection;
class LiveVideoConnection;
class ThreadConnection;

// Turns what the server pushes into signals in the thread that owns it (the
// GUI thread), then acknowledges each message to the server.
class KYBFGRABBER_EXPORT ServerNotifier : public QObject
{
  Q_OBJECT

public:
  ~ServerNotifier() override;

Q_SIGNALS:
  void notifyOnImageSignal(unsigned int buffer);
  void sensorMovementSignal(const Kyb::FG::MovementInformation& movement);
  void sensorAdjustRefShutterSignal(bool flag, double referenceShutter, Kyb::FG::ShutterAdjustError_t error);
  void sensorPositionSignal(const Kyb::FG::SensorPosition& position, const std::vector<BaPoint3d<double>>& points,
                            const std::vector<BaVec2d<double>>& firstImagePoints,
                            const std::vector<BaVec2d<double>>& secondImagePoints);
  void sensorCalPositionSignal(const Kyb::FG::CalPositionInfo& info);
  void refPointIdentificationSignal(const std::vector<Kyb::FG::RefPointIdResult>& results);
  void trackMarkerSignal(const std::vector<Kyb::FG::NetTrackSignalMarker>& markers);
  // serverError: true when the server reported the code, false for a broken channel (code 3).
  void asyncErrorSignal(bool serverError, int code);

protected:
  bool event(QEvent* event) override;

private:
  friend class Client;
  ServerNotifier();
  void emitRealTimeSignal(QEvent* event);
};

// The client of the frame-grabber server: starts it or finds one started by
// hand, owns the transfer memory that images come back through, and the
// command, video and real-time channels.
class KYBFGRABBER_EXPORT Client : public ExtModule::ModuleClientBase
{
public:
  static constexpr const char* MODULE_NAME = "kyb-server";
  static constexpr unsigned int PROTOCOL_VERSION = 1;
  static constexpr int HANDSHAKE_FUNCTION = 0xffff;

  // Only the file-name part of serverProgram is used; empty: the server is
  // always expected to be started by hand.
  explicit Client(const QString& serverProgram);
  ~Client() override;

  // Starts the program (mode 1) and hands it the arguments in the handshake.
  bool startServer(const QStringList& arguments, const CameraType& camera, ErrorLog* log);
  bool startServer(StartMode_t mode, const CameraType& camera, ErrorLog* log);
  bool closeServer(ErrorLog* log);
  // Takes everything down without reports; a call waiting for the server returns.
  void closeOnError();
  // A planned close follows: the channel threads end without error events.
  void setClosingState();

  int getLastErrorCode() const;
  void setLastErrorCode(int code);

  ServerNotifier* getServerNotifier() const { return m_serverNotifier.get(); }
  CommandConnection* getCommandConnection() const { return m_commandConnection.get(); }
  LiveVideoConnection* getLiveVideoConnection() const { return m_liveVideoConnection.get(); }
  ThreadConnection* getThreadConnection() const { return m_threadConnection.get(); }
  const ExtModule::SharedMemory& getTransferMemory() const { return *m_transferMemory; }
  bool isServerStartedByHand() const { return m_serverProgram.isEmpty(); }

protected:
  void storeModuleLog(const std::string& clientLog, const std::string& serverLog) override;

private:
  class StartGuard;

  bool startServer(StartMode_t mode, const QStringList& arguments, const CameraType& camera, ErrorLog* log);
  bool connectPushedChannels(unsigned int timeout, ExtModule::ModuleError* error);

  QString m_serverProgram;
  std::unique_ptr<ServerNotifier> m_serverNotifier;
  std::unique_ptr<CommandConnection> m_commandConnection;
  std::unique_ptr<LiveVideoConnection> m_liveVideoConnection;
  std::unique_ptr<ThreadConnection> m_threadConnection;
  std::unique_ptr<ExtModule::SharedMemory> m_transferMemory;
  mutable Mutex m_errorMutex;
  int m_lastErrorCode = 0;
};

// The handshake record: memory size, key, then each argument as UTF-8, every
// length a 32-bit word in front.
KYBFGRABBER_EXPORT void createHandshakeData(unsigned int size, const std::string& key, const QStringList& arguments,
                                            QByteArray* out);
// Appends the arguments to the list; false when the data end before the
// lengths they announce.
KYBFGRABBER_EXPORT bool parseHandshakeData(unsigned int* size, std::string* key, QStringList* arguments,
                                           const QByteArray& data);

} // namespace FGClient
} // namespace Kyb
