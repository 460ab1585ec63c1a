#include "ext_connection.h"

#include "ext_data.h"
#include "ext_module_error.h"
#include "ext_module_log.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstring>
#include <new>
#include <optional>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace ExtModule
{

AbstractMutex::~AbstractMutex() = default;
ConnectionDataListener::~ConnectionDataListener() = default;

namespace
{

constexpr unsigned int CONNECT_RETRY_MS = 50;
// Type byte, 32-bit id and 32-bit payload size.
constexpr unsigned int FRAME_HEADER_SIZE = 9;
// Payloads up to this size travel in one write with their header.
constexpr uint32_t JOINED_PAYLOAD_LIMIT = 64 * 1024;
// A payload is received in steps of at most this size beyond what has arrived,
// so an announced size costs memory only as its bytes really come in.
constexpr size_t RECEIVE_STEP = 1u << 20;

bool isPeerGone(int code)
{
  return code == EPIPE || code == ECONNRESET || code == EBADF || code == ENOTCONN;
}

class Deadline
{
public:
  explicit Deadline(unsigned int timeout)
  {
    if (timeout != Connection::TIMEOUT_INFINITE)
      end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout);
  }
  // Milliseconds for poll: -1 without limit, 0 when past.
  int remaining() const
  {
    if (!end)
      return -1;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(*end - std::chrono::steady_clock::now()).count();
    return int(std::clamp<long long>(left, 0, INT_MAX));
  }
  bool passed() const { return end && std::chrono::steady_clock::now() >= *end; }

private:
  std::optional<std::chrono::steady_clock::time_point> end;
};

class Locker
{
public:
  explicit Locker(AbstractMutex* mutex) : mutex(mutex)
  {
    if (mutex)
      mutex->lock();
  }
  ~Locker()
  {
    if (mutex)
      mutex->unlock();
  }
  Locker(const Locker&) = delete;
  Locker& operator=(const Locker&) = delete;

private:
  AbstractMutex* mutex;
};

void fail(ModuleError* error, int code)
{
  if (error)
    error->set(code);
}

} // namespace

// The operating-system side of a connection: the socket, the interrupt eventfd
// and the socket path. Replaced as a whole by setKey.
struct Connection::PipeState
{
  PipeState(const LogObject& log, const std::string& key) : log(log), key(key)
  {
    interruptFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (interruptFd < 0)
      log.logFormat(1, "connection: create interrupt event failed: %s", OS::getSystemError().c_str());
  }
  ~PipeState()
  {
    if (interruptFd >= 0)
      ::close(interruptFd);
  }
  PipeState(const PipeState&) = delete;
  PipeState& operator=(const PipeState&) = delete;

  bool interrupted() const
  {
    pollfd event{interruptFd, POLLIN, 0};
    return interruptFd < 0 || ::poll(&event, 1, 0) > 0;
  }

  bool reportClosed(ModuleError* error) const
  {
    log.log(1, "connection: io: connection closed by other end");
    fail(error, ModuleError::ERROR_CONNECTION_CLOSED);
    return false;
  }

  bool reportFailure(const char* text, ModuleError* error) const
  {
    if (isPeerGone(errno))
      return reportClosed(error);
    log.logFormat(1, text, OS::getSystemError().c_str());
    fail(error, ModuleError::ERROR_CONNECTION);
    return false;
  }

  // After an operation that completed: a raised interrupt still fails it.
  bool checkInterrupt(ModuleError* error) const
  {
    if (!interrupted())
      return true;
    log.log(1, "connection: io: cancel blocking action on interrupt");
    fail(error, ModuleError::ERROR_CONNECTION_INTERRUPTED);
    return false;
  }

  // Waits until fd is ready for events; the interrupt wins when both are ready.
  bool waitIo(int fd, short events, const Deadline& deadline, ModuleError* error) const
  {
    for (;;)
    {
      pollfd waits[2] = {{interruptFd, POLLIN, 0}, {fd, events, 0}};
      const int ready = ::poll(waits, 2, deadline.remaining());
      if (ready < 0 && errno == EINTR)
        continue;
      if (ready < 0)
        return reportFailure("connection: io: wait failed: %s", error);
      if (waits[0].revents != 0 || interruptFd < 0)
      {
        log.log(1, "connection: io: cancel blocking action in interrupt");
        fail(error, ModuleError::ERROR_CONNECTION_INTERRUPTED);
        return false;
      }
      if (waits[1].revents != 0)
        return true;
      if (deadline.passed())
      {
        log.log(1, "connection: io: timeout");
        fail(error, ModuleError::ERROR_CONNECTION_TIMEOUT);
        return false;
      }
    }
  }

  // Moves exactly size bytes; a peer that closes early is an error, never data.
  bool transfer(int fd, bool sending, char* data, size_t size, const Deadline& deadline, ModuleError* error) const
  {
    size_t done = 0;
    while (done < size)
    {
      const ssize_t moved =
          sending ? ::send(fd, data + done, size - done, MSG_NOSIGNAL) : ::recv(fd, data + done, size - done, 0);
      if (moved > 0)
      {
        done += size_t(moved);
        continue;
      }
      if (moved == 0)
        return reportClosed(error);
      if (errno == EINTR)
        continue;
      if (errno != EAGAIN && errno != EWOULDBLOCK)
        return reportFailure("connection: io: last function failed: %s", error);
      if (!waitIo(fd, sending ? POLLOUT : POLLIN, deadline, error))
        return false;
    }
    return checkInterrupt(error);
  }

  // The socket path in the private channel directory; empty with code 21 when
  // there is no safe directory or the path does not fit a socket address.
  bool socketAddress(sockaddr_un* address, const char* operation, ModuleError* error)
  {
    const std::string dir = OS::getChannelDir(log);
    path = dir + key;
    if (!dir.empty() && path.size() < sizeof address->sun_path)
    {
      *address = sockaddr_un{};
      address->sun_family = AF_UNIX;
      std::memcpy(address->sun_path, path.c_str(), path.size() + 1);
      return true;
    }
    log.logFormat(1, "connection: %s (%s): create failed: %s", operation, path.c_str(),
                  dir.empty() ? "no private channel directory" : "path name too long");
    fail(error, ModuleError::ERROR_CONNECTION);
    return false;
  }

  const LogObject& log;
  const std::string key;
  std::string path;
  int fd = -1;
  int interruptFd = -1;
};

namespace
{

// The peer must be the same user and, when one is expected, that process.
bool acceptablePeer(int fd, int expectedPid, const LogObject& log, const std::string& path)
{
  ucred peer{};
  socklen_t length = sizeof peer;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0)
  {
    log.logFormat(1, "connection (%s): peer credentials unknown: %s", path.c_str(), OS::getSystemError().c_str());
    return false;
  }
  if (peer.uid != ::geteuid() || (expectedPid != 0 && peer.pid != expectedPid))
  {
    log.logFormat(1, "connection (%s): peer refused (pid %d, uid %u)", path.c_str(), int(peer.pid), unsigned(peer.uid));
    return false;
  }
  return true;
}

// Binds a listening socket at the address. A stale socket file (nobody listens)
// is replaced; a live listener means the single instance is taken.
int bindListener(const sockaddr_un& address)
{
  for (int attempt = 0; attempt < 2; ++attempt)
  {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
      return -1;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 && ::listen(fd, 1) == 0)
      return fd;
    const int code = errno;
    ::close(fd);
    if (code != EADDRINUSE || attempt > 0)
      return errno = code, -1;
    const int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    const bool live = probe >= 0 && ::connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    const int probeCode = errno;
    if (probe >= 0)
      ::close(probe);
    if (live || probeCode != ECONNREFUSED)
      return errno = EADDRINUSE, -1;
    ::unlink(address.sun_path);
  }
  return -1;
}

} // namespace

Connection::Connection() : Connection(the_log_object, nullptr, nullptr) {}

Connection::Connection(const LogObject& log) : Connection(log, nullptr, nullptr) {}

Connection::Connection(const char* key) : Connection(the_log_object, key, nullptr) {}

Connection::Connection(AbstractMutex* mutex) : Connection(the_log_object, nullptr, mutex) {}

Connection::Connection(const LogObject& log, const char* key) : Connection(log, key, nullptr) {}

Connection::Connection(const LogObject& log, AbstractMutex* mutex) : Connection(log, nullptr, mutex) {}

Connection::Connection(const char* key, AbstractMutex* mutex) : Connection(the_log_object, key, mutex) {}

Connection::Connection(const LogObject& log, const char* key, AbstractMutex* mutex)
    : log(&log),
      key(key ? key : ""),
      mutex(mutex),
      pipe(std::make_unique<PipeState>(log, this->key))
{}

Connection::~Connection()
{
  closeConnection();
}

void Connection::setKey(const char* newKey)
{
  closeConnection();
  key = newKey ? newKey : "";
  pipe = std::make_unique<PipeState>(*log, key);
}

int Connection::takeHandle()
{
  Locker locker(mutex.get());
  return pipe->fd;
}

void Connection::dropConnection()
{
  Locker locker(mutex.get());
  if (pipe->fd >= 0)
    ::close(pipe->fd);
  pipe->fd = -1;
  connected = false;
}

void Connection::closeConnection()
{
  const int fd = takeHandle();
  if (fd < 0)
    return;
  ::shutdown(fd, SHUT_RDWR);
  log->log(2, "connection: closeConnection: connection closed");
  dropConnection();
}

bool Connection::storeConnection(int fd, const char* operation, ModuleError* error)
{
  log->log(2, "connection: connected");
  Locker locker(mutex.get());
  if (pipe->fd >= 0)
  {
    log->logFormat(1, "connection: %s (%s): multiple connection requests from different threads?", operation,
                   pipe->path.c_str());
    ::close(fd);
    fail(error, ModuleError::ERROR_NO_CONNECTION);
    return false;
  }
  pipe->fd = fd;
  connected = true;
  return true;
}

bool Connection::addressWhenUnconnected(const char* operation, sockaddr_un* address, ModuleError* error)
{
  if (takeHandle() >= 0)
  {
    log->logFormat(1, "connection: %s (%s): connection already exists", operation, pipe->path.c_str());
    fail(error, ModuleError::ERROR_NO_CONNECTION);
    return false;
  }
  return pipe->socketAddress(address, operation, error);
}

bool Connection::waitForClient(unsigned int timeout, ModuleError* error)
{
  sockaddr_un address;
  if (!addressWhenUnconnected("waitForClient", &address, error))
    return false;
  const int listener = bindListener(address);
  if (listener < 0)
  {
    log->logFormat(1, "connection: waitForClient (%s): create failed: %s", pipe->path.c_str(),
                   OS::getSystemError().c_str());
    fail(error, ModuleError::ERROR_CONNECTION);
    return false;
  }
  log->logFormat(2, "connection: waiting for client on connection %s...", pipe->path.c_str());

  const Deadline deadline(timeout);
  int fd = -1;
  bool waited;
  while ((waited = pipe->waitIo(listener, POLLIN, deadline, error)))
  {
    fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0 && (errno == EAGAIN || errno == ECONNABORTED || errno == EINTR))
      continue;
    if (fd < 0)
    {
      waited = pipe->reportFailure("connection: io: last function failed: %s", error);
      break;
    }
    if (acceptablePeer(fd, peerPID, *log, pipe->path))
      break;
    ::close(fd); // a foreign peer is turned away; the rightful one may still come
    fd = -1;
  }
  // One connection per instance: nobody else can connect to this key from now on.
  ::close(listener);
  ::unlink(address.sun_path);
  if (!waited)
  {
    log->log(1, "connection: waitForClient: io failed");
    return false;
  }
  return storeConnection(fd, "waitForClient", error);
}

bool Connection::connectToServer(ModuleError* error)
{
  return connect(false, 0, OS::NOPID(), error);
}

bool Connection::connectToServerEx(unsigned int timeout, OS::PID serverProcess, ModuleError* error)
{
  return connect(true, timeout, serverProcess, error);
}

bool Connection::connect(bool retry, unsigned int timeout, const OS::PID& serverProcess, ModuleError* error)
{
  sockaddr_un address;
  if (!addressWhenUnconnected("connectToServer", &address, error))
    return false;
  log->logFormat(2, "connection: connectToServer: trying to connect to process %d on connection %s...",
                 serverProcess.pid, pipe->path.c_str());
  const int expectedPid = serverProcess.pid != 0 ? serverProcess.pid : peerPID;
  unsigned int elapsed = 0;
  for (;;)
  {
    if (serverProcess.pid != 0 && !OS::existsProcess(*log, serverProcess))
    {
      log->logFormat(2, "connection: connectToServer (%s): server process does not exist (pid %d)", pipe->path.c_str(),
                     serverProcess.pid);
      fail(error, ModuleError::ERROR_NO_CONNECTION);
      return false;
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
    {
      if (!acceptablePeer(fd, expectedPid, *log, pipe->path))
      {
        ::close(fd);
        fail(error, ModuleError::ERROR_CONNECTION);
        return false;
      }
      return storeConnection(fd, "connectToServer", error);
    }
    const int code = errno;
    if (fd >= 0)
      ::close(fd);
    // Not there yet (no socket, or a stale one) or busy (backlog full): try again.
    if (fd < 0 || (code != ENOENT && code != ECONNREFUSED && code != EAGAIN))
    {
      errno = code;
      log->logFormat(1, "connection: connectToServer (%s): create failed: %s", pipe->path.c_str(),
                     OS::getSystemError().c_str());
      fail(error, ModuleError::ERROR_CONNECTION);
      return false;
    }
    if (!retry)
    {
      fail(error, ModuleError::ERROR_NO_CONNECTION);
      return false;
    }
    if (timeout != TIMEOUT_INFINITE && elapsed >= timeout)
    {
      log->logFormat(1, "connection: connectToServer (%s): timeout after %u ms", pipe->path.c_str(), timeout);
      fail(error, ModuleError::ERROR_CONNECTION_TIMEOUT);
      return false;
    }
    OS::sleep(CONNECT_RETRY_MS);
    elapsed += CONNECT_RETRY_MS;
  }
}

bool Connection::transferOrDrop(bool sending, void* data, unsigned int size, unsigned int timeout, ModuleError* error)
{
  const char* operation = sending ? "write" : "read";
  const int fd = takeHandle();
  if (fd < 0)
  {
    log->logFormat(1, "connection: %s: no connection", operation);
    fail(error, ModuleError::ERROR_NO_CONNECTION);
    return false;
  }
  if (!pipe->transfer(fd, sending, static_cast<char*>(data), size, Deadline(timeout), error))
  {
    log->logFormat(1, "connection: %s: io failed", operation);
    dropConnection();
    return false;
  }
  return true;
}

bool Connection::write(const void* data, unsigned int size, unsigned int timeout, ModuleError* error)
{
  return transferOrDrop(true, const_cast<void*>(data), size, timeout, error);
}

bool Connection::read(void* data, unsigned int size, unsigned int timeout, ModuleError* error)
{
  return transferOrDrop(false, data, size, timeout, error);
}

bool Connection::sendData(char type, int id, const Data& data, unsigned int timeout, ModuleError* error)
{
  // Type, id and size, then the payload: the same bytes as four separate writes,
  // but a small frame leaves in a single write and wakes the peer once.
  const uint32_t size = data.getSize();
  std::vector<char> frame(FRAME_HEADER_SIZE);
  frame[0] = type;
  std::memcpy(&frame[1], &id, 4);
  std::memcpy(&frame[5], &size, 4);
  const bool joined = size <= JOINED_PAYLOAD_LIMIT;
  if (joined)
    frame.insert(frame.end(), data.getDataPointer(), data.getDataPointer() + size);
  return write(frame.data(), unsigned(frame.size()), timeout, error) &&
         (joined || write(data.getDataPointer(), size, timeout, error));
}

bool Connection::receiveData(char* type, int* id, Data* data, unsigned int timeout, ModuleError* error)
{
  char header[FRAME_HEADER_SIZE];
  if (!read(header, FRAME_HEADER_SIZE, timeout, error))
    return false;
  uint32_t size = 0;
  *type = header[0];
  std::memcpy(id, &header[1], 4);
  std::memcpy(&size, &header[5], 4);
  if (size > maxFrameSize)
  {
    log->logFormat(1, "connection: receiveData: frame of %u bytes exceeds the limit of %u", size, maxFrameSize);
    dropConnection();
    fail(error, ModuleError::ERROR_OUT_OF_MEMORY);
    return false;
  }
  try
  {
    return receivePayload(data, size, timeout, error);
  }
  catch (const std::bad_alloc&)
  {
    // The stream cannot be resynchronised behind a half-read payload.
    dropConnection();
    fail(error, ModuleError::ERROR_OUT_OF_MEMORY);
    return false;
  }
}

bool Connection::receivePayload(Data* data, unsigned int size, unsigned int timeout, ModuleError* error)
{
  std::vector<unsigned char>& buffer = data->buffer;
  buffer.clear();
  while (buffer.size() < size)
  {
    const size_t have = buffer.size();
    const size_t step = std::min<size_t>(size - have, std::max(have, RECEIVE_STEP));
    buffer.resize(have + step);
    if (!read(buffer.data() + have, unsigned(step), timeout, error))
      return false;
  }
  return true;
}

bool Connection::processInput(ConnectionDataListener* listener, ModuleError* error)
{
  const int fd = takeHandle();
  if (initialBuffer.empty())
    initialBuffer.resize(1);
  for (;;)
  {
    const bool received = fd >= 0 ? pipe->transfer(fd, false, initialBuffer.data(), initialBuffer.size(),
                                                   Deadline(TIMEOUT_INFINITE), error)
                                  : pipe->reportClosed(error);
    if (!received)
    {
      log->log(1, "connection: wait: error or interrupt");
      return false;
    }
    if (!listener->onNewData(this, initialBuffer.data(), unsigned(initialBuffer.size()), error))
    {
      log->log(1, "connection: wait: signaling new data failed");
      return false;
    }
  }
}

bool Connection::interruptWaiting(ModuleError* error)
{
  const uint64_t one = 1;
  if (::write(pipe->interruptFd, &one, sizeof one) == sizeof one || errno == EAGAIN)
    return true;
  fail(error, ModuleError::ERROR_CONNECTION);
  return false;
}

void Connection::clearInterruptFlag()
{
  uint64_t value = 0;
  while (::read(pipe->interruptFd, &value, sizeof value) == sizeof value)
  {}
}

void Connection::lock()
{
  if (mutex)
    mutex->lock();
}

void Connection::unlock()
{
  if (mutex)
    mutex->unlock();
}

bool Connection::tryLock()
{
  return mutex ? mutex->tryLock() : true;
}

} // namespace ExtModule
