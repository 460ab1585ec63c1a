#include "fg_server.h"

#include "fg_server_catalogue.h"

#include "ext_connection.h"
#include "ext_module_error.h"
#include "ext_module_log.h"
#include "ext_os.h"
#include "ext_shared_memory.h"

#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace FGStandIn
{
namespace
{
using ExtModule::Connection;
using ExtModule::ModuleError;

constexpr unsigned int ACK_TIMEOUT_MS = 10000;
constexpr unsigned int LISTENER_WAIT_MS = 5000;
constexpr unsigned int MAX_REQUEST_BYTES = 64u << 20;
constexpr int STATUS_BAD_HANDSHAKE = 1;

std::string environmentText(const char* name)
{
  const char* value = std::getenv(name);
  return value ? value : "";
}

std::string hexText(const char* data, std::size_t size)
{
  static const char digits[] = "0123456789abcdef";
  std::string text;
  text.reserve(2 * size);
  for (std::size_t i = 0; i < size; ++i)
  {
    const unsigned char byte = static_cast<unsigned char>(data[i]);
    text += digits[byte >> 4];
    text += digits[byte & 15];
  }
  return text;
}

// Reads the handshake record: memory size, key, arguments; false when the
// record is shorter than its own lengths say.
bool parseHandshake(const std::vector<char>& data, std::uint32_t* size, std::string* key,
                    std::vector<std::string>* arguments)
{
  std::size_t at = 0;
  auto take = [&](std::uint32_t* value) {
    if (data.size() - at < 4)
      return false;
    std::memcpy(value, data.data() + at, 4);
    at += 4;
    return true;
  };
  auto takeText = [&](std::string* text) {
    std::uint32_t length;
    if (!take(&length) || data.size() - at < length)
      return false;
    text->assign(data.data() + at, length);
    at += length;
    return true;
  };
  std::uint32_t count;
  if (!take(size) || !takeText(key) || !take(&count))
    return false;
  for (std::uint32_t i = 0; i < count; ++i)
  {
    std::string argument;
    if (!takeText(&argument))
      return false;
    arguments->push_back(argument);
  }
  return true;
}
} // namespace

Server::Server(const std::string& clientPid)
    : m_clientPid(clientPid),
      m_scenarioFile(environmentText("KYB_STANDIN_SCENARIO")),
      m_logFile(environmentText("KYB_STANDIN_LOG")),
      m_command(std::make_unique<Connection>()),
      m_video(std::make_unique<Connection>()),
      m_thread(std::make_unique<Connection>())
{
  m_command->setKey(connectionKey("-CMD").c_str());
  m_video->setKey(connectionKey("-VIDEO").c_str());
  m_thread->setKey(connectionKey("-THREAD").c_str());
}

Server::~Server()
{
  stop();
  closeAll();
  if (m_log)
    std::fclose(m_log);
}

std::string Server::connectionKey(const std::string& suffix) const
{
  return std::string("ZUV-Module-") + MODULE_NAME + (m_clientPid.empty() ? "" : "-" + m_clientPid) + suffix;
}

void Server::stop()
{
  m_stopped = true;
  for (Connection* connection : {m_command.get(), m_video.get(), m_thread.get()})
  {
    ModuleError ignored;
    connection->interruptWaiting(&ignored);
  }
}

bool Server::run(std::string* error)
{
  // All three listeners exist before the handshake is answered: the client
  // connects the pushed channels right after it, with a single attempt.
  auto accept = [this](Connection* connection) {
    ModuleError ignored;
    connection->waitForClient(Connection::TIMEOUT_INFINITE, &ignored);
  };
  m_videoAccept = std::thread(accept, m_video.get());
  m_threadAccept = std::thread(accept, m_thread.get());
  ModuleError failure;
  bool served = false;
  if (!m_stopped && m_command->waitForClient(Connection::TIMEOUT_INFINITE, &failure))
    served = serveCalls(error);
  else
    *error = "no client on " + m_command->getKey() + ": " + failure.getFullErrorText();
  closeAll();
  return served;
}

void Server::closeAll()
{
  for (Connection* connection : {m_video.get(), m_thread.get()})
  {
    ModuleError ignored;
    connection->interruptWaiting(&ignored);
  }
  for (std::thread* accept : {&m_videoAccept, &m_threadAccept})
    if (accept->joinable())
      accept->join();
  for (Connection* connection : {m_command.get(), m_video.get(), m_thread.get()})
    connection->closeConnection();
  if (m_transfer)
    m_transfer->release();
}

bool Server::serveCalls(std::string* error)
{
  for (;;)
  {
    std::int32_t header[2];
    ModuleError failure;
    if (!m_command->read(header, sizeof header, Connection::TIMEOUT_INFINITE, &failure))
      break; // the client closed or we were stopped
    const int function = header[0];
    const std::uint32_t size = static_cast<std::uint32_t>(header[1]);
    const Answer answer = m_scenario.answerFor(function, ++m_calls[function]);
    if (answer.closeAfterHeader || size > MAX_REQUEST_BYTES)
    {
      logRequest(function, {});
      break;
    }
    Bytes request(size);
    if (size != 0 && !m_command->read(request.data(), size, Connection::TIMEOUT_INFINITE, &failure))
      break;
    if (function == FN_HANDSHAKE)
    {
      if (!handshake(request, error))
        return false;
      for (const Push& message : answer.pushes)
        push(message);
      continue;
    }
    logRequest(function, request);
    if (function == FN_CLOSE_NOTICE || answer.exitWithoutReply)
      break;
    if (answer.neverReply)
      continue;
    Bytes record;
    int status = answer.hasStatus ? answer.status : 0;
    int code = 0;
    if (status == 0)
    {
      // A scripted record replaces the model's answer.
      if (answer.hasRecord)
        record = answer.record;
      else
      {
        m_images.useTexture(answer.hasTexture, answer.textureX, answer.textureY);
        code = answerFromModel(function, request, &record);
      }
      if (answer.hasCode)
        code = answer.code;
    }
    if (!reply(function, answer, status, code, record))
      break;
  }
  if (!m_handshakeDone)
    *error = "the client closed before the handshake";
  return m_handshakeDone;
}

bool Server::handshake(const Bytes& request, std::string* error)
{
  std::uint32_t size = 0;
  std::string key;
  std::vector<std::string> arguments;
  const bool parsed = parseHandshake(request, &size, &key, &arguments);
  std::string scenario = arguments.size() > 0 ? arguments[0] : m_scenarioFile;
  std::string logPath = arguments.size() > 1 ? arguments[1] : m_logFile;
  if (logPath.empty() && !scenario.empty())
    logPath = scenario + ".log";
  if (!logPath.empty() && !m_log)
    m_log = std::fopen(logPath.c_str(), "w");
  logRequest(FN_HANDSHAKE, request);
  if (!scenario.empty() && !m_scenario.load(scenario, error))
    return false;
  m_transfer = std::make_unique<ExtModule::SharedMemory>(key.c_str(), size);
  const bool attached = parsed && m_transfer->attach();
  const std::int32_t answer[2] = {attached ? 0 : STATUS_BAD_HANDSHAKE, 0};
  ModuleError failure;
  if (!attached || !waitForListeners())
  {
    m_command->write(answer, 4, Connection::TIMEOUT_INFINITE, &failure);
    *error = "bad handshake";
    return false;
  }
  m_handshakeDone = m_command->write(answer, sizeof answer, Connection::TIMEOUT_INFINITE, &failure);
  if (!m_handshakeDone)
    *error = "handshake reply failed: " + failure.getFullErrorText();
  return m_handshakeDone;
}

// The socket files appear when the accept threads listen.
bool Server::waitForListeners() const
{
  const std::string dir = ExtModule::OS::getChannelDir(ExtModule::the_log_object);
  for (unsigned int waited = 0; waited < LISTENER_WAIT_MS; waited += 5)
  {
    if (::access((dir + m_video->getKey()).c_str(), F_OK) == 0 &&
        ::access((dir + m_thread->getKey()).c_str(), F_OK) == 0)
      return true;
    ExtModule::OS::sleep(5);
  }
  return false;
}

int Server::answerFromModel(int function, const Bytes& request, Bytes* record)
{
  switch (function)
  {
  case FN_ALLOCATE_BUFFER:
    return m_images.allocate(request);
  case FN_FREE_BUFFER:
    return m_images.free(request);
  case FN_LOCK_BUFFER:
    return m_images.lock(request);
  case FN_MULTI_SNAP:
    return m_images.multiSnap(request, record);
  case 19:
  case 128:
  case FN_PLACE_SEQUENCE_IMAGES:
    return m_images.fetchIntoBuffers(request, record);
  case FN_READ_PIXEL:
    return m_images.readPixel(request, record);
  case FN_IMAGE_HEADER:
    return m_images.header(request, record);
  case FN_IMAGE_PIECE:
    return m_transfer ? m_images.nextPiece(static_cast<char*>(m_transfer->getDataPointer()), m_transfer->getSize()) : 5;
  default:
    return 0;
  }
}

bool Server::reply(int function, const Answer& answer, int status, int code, Bytes record)
{
  ModuleError failure;
  const std::int32_t statusWord = status;
  if (!m_command->write(&statusWord, 4, Connection::TIMEOUT_INFINITE, &failure))
    return false;
  if (status == 0)
  {
    if (record.size() < resultRecordSize(function))
      record.resize(resultRecordSize(function), 0);
    const std::int32_t codeWord = code;
    if ((!record.empty() &&
         !m_command->write(record.data(), unsigned(record.size()), Connection::TIMEOUT_INFINITE, &failure)) ||
        !m_command->write(&codeWord, 4, Connection::TIMEOUT_INFINITE, &failure))
      return false;
  }
  for (const Push& message : answer.pushes)
    push(message);
  return true;
}

ExtModule::Connection& Server::pushChannel(Push::Channel channel)
{
  std::thread& accept = channel == Push::VIDEO ? m_videoAccept : m_threadAccept;
  if (accept.joinable())
    accept.join();
  return channel == Push::VIDEO ? *m_video : *m_thread;
}

void Server::push(const Push& message)
{
  Connection& connection = pushChannel(message.channel);
  const char* name = message.channel == Push::VIDEO ? "video" : "thread";
  Bytes bytes(8);
  std::memcpy(bytes.data(), &message.code, 4);
  std::memcpy(bytes.data() + 4, &message.value, 4);
  bytes.insert(bytes.end(), message.payload.begin(), message.payload.end());
  ModuleError failure;
  if (!connection.isConnected() ||
      !connection.write(bytes.data(), unsigned(bytes.size()), Connection::TIMEOUT_INFINITE, &failure))
  {
    logLine(std::string("push failed ") + name + " " + std::to_string(message.code));
    return;
  }
  if (!message.expectAck)
    return;
  std::int32_t ack[2];
  if (connection.read(ack, sizeof ack, ACK_TIMEOUT_MS, &failure))
    logLine(std::string("ack ") + name + " " + std::to_string(ack[0]) + " " + std::to_string(ack[1]));
  else
    logLine(std::string("no ack ") + name + " " + std::to_string(message.code));
}

void Server::logRequest(int function, const Bytes& request)
{
  logLine(std::to_string(function) + " " + std::to_string(request.size()) + " " +
          hexText(request.data(), request.size()));
}

void Server::logLine(const std::string& line)
{
  if (!m_log)
    return;
  std::fputs(line.c_str(), m_log);
  std::fputc('\n', m_log);
  std::fflush(m_log);
}

} // namespace FGStandIn
