#pragma once

#include "fg_server_global.h"
#include "fg_server_images.h"
#include "fg_server_scenario.h"

#include <atomic>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace ExtModule
{
class Connection;
class SharedMemory;
} // namespace ExtModule

namespace FGStandIn
{
// The stand-in frame-grabber server: listens on the command, video and
// real-time channels, takes the handshake, answers every remote call from the
// scenario and its image model, pushes scripted messages and logs each request
// and acknowledgement as one text line:
//   <function> <size> <hex bytes of the request record>
//   ack video|thread <code> <value>
// The handshake's first argument names the scenario file, the second the log
// file (default: the scenario's name with ".log"); without arguments the
// setters or else the variables KYB_STANDIN_SCENARIO and KYB_STANDIN_LOG name them.
class FGSERVER_EXPORT Server
{
public:
  static constexpr const char* MODULE_NAME = "kyb-server";

  // clientPid: the program's argument; empty when started by hand, so the keys
  // carry no process number.
  explicit Server(const std::string& clientPid);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Serves one client from its connection to its close; false with a reason
  // when no handshake came.
  bool run(std::string* error);
  // The files used when the handshake names none.
  void setScenarioFile(const std::string& path) { m_scenarioFile = path; }
  void setLogFile(const std::string& path) { m_logFile = path; }
  // Ends run() from another thread.
  void stop();

  std::string connectionKey(const std::string& suffix) const;

private:
  using Bytes = std::vector<char>;

  bool serveCalls(std::string* error);
  bool handshake(const Bytes& request, std::string* error);
  int answerFromModel(int function, const Bytes& request, Bytes* record);
  bool reply(int function, const Answer& answer, int status, int code, Bytes record);
  void push(const Push& message);
  ExtModule::Connection& pushChannel(Push::Channel channel);
  void logRequest(int function, const Bytes& request);
  void logLine(const std::string& line);
  bool waitForListeners() const;
  void closeAll();

  std::string m_clientPid;
  std::string m_scenarioFile;
  std::string m_logFile;
  std::unique_ptr<ExtModule::Connection> m_command;
  std::unique_ptr<ExtModule::Connection> m_video;
  std::unique_ptr<ExtModule::Connection> m_thread;
  std::thread m_videoAccept;
  std::thread m_threadAccept;
  std::unique_ptr<ExtModule::SharedMemory> m_transfer;
  std::atomic<bool> m_stopped{false};
  Scenario m_scenario;
  ImageStore m_images;
  std::map<int, unsigned int> m_calls;
  std::FILE* m_log = nullptr;
  bool m_handshakeDone = false;
};

} // namespace FGStandIn
