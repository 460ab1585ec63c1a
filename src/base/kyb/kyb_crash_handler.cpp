#include "kyb_crash_handler.h"

#include "kyb_init.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <memory>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

// Everything below runs inside a signal handler: only write/open/read/close
// and plain arithmetic on stack buffers. printf and malloc take locks that the
// faulting thread may hold, which would hang the report.

namespace Kyb
{
namespace
{
constexpr int HANDLED_SIGNALS[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGABRT};
constexpr int MAX_FRAMES = 100;
constexpr unsigned int WATCHDOG_SECONDS = 30;
constexpr std::size_t LINE_CAPACITY = 1024;

// The alternate stack lets the handler run after a stack overflow.
alignas(16) char alternateStack[256 * 1024];
long clockTicksPerSecond = 100;
std::atomic<pid_t> reportingThread{0};

// Text in a caller's fixed buffer; silently cut at its capacity.
class Text
{
public:
  Text(char* buffer, std::size_t capacity) : m_buffer(buffer), m_capacity(capacity)
  {
    if (m_capacity > 0)
      m_buffer[0] = '\0';
  }

  Text& operator<<(const char* text)
  {
    while (text && *text)
      put(*text++);
    return *this;
  }
  Text& hex(std::uint64_t value)
  {
    char digits[16];
    int count = 0;
    do
    {
      digits[count++] = "0123456789abcdef"[value & 15];
      value >>= 4;
    } while (value != 0);
    while (count > 0)
      put(digits[--count]);
    return *this;
  }
  Text& dec(std::int64_t value)
  {
    std::uint64_t magnitude = value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    if (value < 0)
      put('-');
    char digits[20];
    int count = 0;
    do
    {
      digits[count++] = static_cast<char>('0' + magnitude % 10);
      magnitude /= 10;
    } while (magnitude != 0);
    while (count > 0)
      put(digits[--count]);
    return *this;
  }
  std::size_t length() const { return m_length; }

private:
  void put(char c)
  {
    if (m_length + 1 >= m_capacity)
      return;
    m_buffer[m_length++] = c;
    m_buffer[m_length] = '\0';
  }

  char* m_buffer;
  std::size_t m_capacity;
  std::size_t m_length = 0;
};

bool writeAll(int fd, const char* data, std::size_t length)
{
  while (length > 0)
  {
    const ssize_t written = ::write(fd, data, length);
    if (written < 0 && errno == EINTR)
      continue;
    if (written <= 0)
      return false;
    data += written;
    length -= static_cast<std::size_t>(written);
  }
  return true;
}

bool writeText(int fd, const char* text)
{
  return writeAll(fd, text, std::strlen(text));
}

// A line of the report, written when it goes out of scope.
class Line : public Text
{
public:
  explicit Line(int fd) : Text(m_storage, sizeof m_storage), m_fd(fd) {}
  ~Line() { writeAll(m_fd, m_storage, length()); }

private:
  char m_storage[LINE_CAPACITY];
  int m_fd;
};

// "   step: reason", the report of a step that failed.
void printError(int fd, const char* step, int error)
{
  const char* reason = strerrordesc_np(error);
  Line(fd) << "   " << step << ": " << (reason ? reason : "<unknown reason>") << "\n";
}

pid_t currentThreadId()
{
  return static_cast<pid_t>(::syscall(SYS_gettid));
}

const mcontext_t* machineContext(const void* context)
{
  return context ? &static_cast<const ucontext_t*>(context)->uc_mcontext : nullptr;
}

std::uint64_t registerValue(const void* context, int index)
{
  const mcontext_t* machine = machineContext(context);
  return machine ? static_cast<std::uint64_t>(machine->gregs[index]) : 0;
}

bool isStackOverflow(const siginfo_t* info, const void* context)
{
  const auto address = reinterpret_cast<std::uint64_t>(info->si_addr);
  const std::uint64_t stackPointer = registerValue(context, REG_RSP);
  // A fault next to the stack pointer: the guard page below the stack was hit.
  const std::uint64_t distance = address > stackPointer ? address - stackPointer : stackPointer - address;
  return stackPointer != 0 && distance < 65536;
}

// The Windows name of the exception that corresponds to a signal, or null.
const char* exceptionName(int signalNumber, const siginfo_t* info, const void* context)
{
  const int code = info ? info->si_code : 0;
  switch (signalNumber)
  {
  case SIGSEGV:
    return info && isStackOverflow(info, context) ? "EXCEPTION_STACK_OVERFLOW" : "EXCEPTION_ACCESS_VIOLATION";
  case SIGBUS:
    return code == BUS_ADRALN ? "EXCEPTION_DATATYPE_MISALIGNMENT" : "EXCEPTION_ACCESS_VIOLATION";
  case SIGFPE:
    switch (code)
    {
    case FPE_INTDIV:
      return "EXCEPTION_INT_DIVIDE_BY_ZERO";
    case FPE_INTOVF:
      return "EXCEPTION_INT_OVERFLOW";
    case FPE_FLTDIV:
      return "EXCEPTION_FLT_DIVIDE_BY_ZERO";
    case FPE_FLTOVF:
      return "EXCEPTION_FLT_OVERFLOW";
    case FPE_FLTUND:
      return "EXCEPTION_FLT_UNDERFLOW";
    case FPE_FLTRES:
      return "EXCEPTION_FLT_INEXACT_RESULT";
    case FPE_FLTSUB:
      return "EXCEPTION_ARRAY_BOUNDS_EXCEEDED";
    default:
      return "EXCEPTION_FLT_INVALID_OPERATION";
    }
  case SIGILL:
    return code == ILL_PRVOPC || code == ILL_PRVREG ? "EXCEPTION_PRIV_INSTRUCTION" : "EXCEPTION_ILLEGAL_INSTRUCTION";
  case SIGTRAP:
    return code == TRAP_TRACE ? "EXCEPTION_SINGLE_STEP" : "EXCEPTION_BREAKPOINT";
  default:
    return nullptr;
  }
}

void printDescription(int fd, int signalNumber, const siginfo_t* info, const void* context)
{
  char buffer[LINE_CAPACITY];
  const std::size_t length = CrashHandler::describe(buffer, sizeof buffer, signalNumber, info, context);
  writeAll(fd, buffer, length);
}

// Reads a small file such as /proc/self/task/<tid>/stat into the buffer.
std::size_t readSmallFile(const char* path, char* buffer, std::size_t capacity)
{
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return 0;
  std::size_t total = 0;
  while (total + 1 < capacity)
  {
    const ssize_t got = ::read(fd, buffer + total, capacity - 1 - total);
    if (got <= 0)
      break;
    total += static_cast<std::size_t>(got);
  }
  ::close(fd);
  buffer[total] = '\0';
  return total;
}

struct ThreadStat
{
  std::uint64_t userTicks = 0;
  std::uint64_t kernelTicks = 0;
  std::int64_t priority = 0;
};

// Fields 14 (user time), 15 (kernel time) and 18 (priority) of a task's stat
// line; the command name before them may hold blanks and parentheses.
bool readThreadStat(pid_t tid, ThreadStat& stat)
{
  char path[64];
  Text pathText(path, sizeof path);
  pathText << "/proc/self/task/";
  pathText.dec(tid) << "/stat";

  char content[1024];
  if (readSmallFile(path, content, sizeof content) == 0)
    return false;
  const char* field = std::strrchr(content, ')');
  if (!field)
    return false;
  std::int64_t values[16] = {}; // from field 3, the state letter, which reads as 0
  int count = 0;
  for (++field; *field && count < 16; ++count)
  {
    while (*field == ' ')
      ++field;
    const bool negative = *field == '-';
    if (negative)
      ++field;
    std::int64_t value = 0;
    for (; *field >= '0' && *field <= '9'; ++field)
      value = value * 10 + (*field - '0');
    values[count] = negative ? -value : value;
    while (*field && *field != ' ')
      ++field;
  }
  if (count < 16)
    return false;
  stat.userTicks = static_cast<std::uint64_t>(values[11]);
  stat.kernelTicks = static_cast<std::uint64_t>(values[12]);
  stat.priority = values[15];
  return true;
}

void printThreadTimes(int fd, const ThreadStat& stat)
{
  const auto toMilliseconds = [](std::uint64_t ticks) {
    return ticks * 1000 / static_cast<std::uint64_t>(clockTicksPerSecond);
  };
  char kernel[128];
  char user[128];
  CrashHandler::formatThreadTime(kernel, sizeof kernel, toMilliseconds(stat.kernelTicks));
  CrashHandler::formatThreadTime(user, sizeof user, toMilliseconds(stat.userTicks));
  Line(fd) << "\nkernel:" << kernel << " user:" << user << "\n";
}

void printFrame(int fd, int number, void* address, std::uint64_t framePointer)
{
  Line line(fd);
  line << "#";
  line.dec(number);
  Dl_info info = {};
  if (::dladdr(address, &info) != 0)
  {
    if (info.dli_fname)
    {
      const char* slash = std::strrchr(info.dli_fname, '/');
      line << " " << (slash ? slash + 1 : info.dli_fname);
    }
    if (info.dli_sname)
    {
      line << ", " << info.dli_sname << " +0x";
      line.hex(reinterpret_cast<std::uint64_t>(address) - reinterpret_cast<std::uint64_t>(info.dli_saddr));
    }
  }
  line << " (ip 0x";
  line.hex(reinterpret_cast<std::uint64_t>(address)) << " fp 0x";
  line.hex(framePointer) << ")\n";
}

// The stack of the faulting thread, starting at the faulting instruction:
// the frames of the handler itself are skipped.
void printBacktrace(int fd, const void* context)
{
  void* frames[MAX_FRAMES + 16];
  const int count = ::backtrace(frames, MAX_FRAMES + 16);
  const auto faultingAddress = reinterpret_cast<void*>(registerValue(context, REG_RIP));
  int first = 0;
  for (int i = 0; i < count; ++i)
    if (frames[i] == faultingAddress)
    {
      first = i;
      break;
    }
  for (int i = first; i < count && i - first < MAX_FRAMES; ++i)
    printFrame(fd, i - first, frames[i], i == first ? registerValue(context, REG_RBP) : 0);
}

// The other threads of the process cannot be walked from here safely; their
// ids, priorities and times are listed.
void printOtherThreads(int fd, pid_t faultingThread)
{
  const int directory = ::open("/proc/self/task", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory < 0)
  {
    writeText(fd, "\nerror while enumerating threads\n");
    return;
  }
  alignas(8) char entries[4096];
  for (;;)
  {
    const long got = ::syscall(SYS_getdents64, directory, entries, sizeof entries);
    if (got <= 0)
      break;
    for (long offset = 0; offset < got;)
    {
      struct Entry
      {
        std::uint64_t inode;
        std::int64_t next;
        unsigned short length;
        unsigned char type;
        char name[1];
      };
      const auto* entry = reinterpret_cast<const Entry*>(entries + offset);
      offset += entry->length;
      pid_t tid = 0;
      for (const char* c = entry->name; *c >= '0' && *c <= '9'; ++c)
        tid = tid * 10 + (*c - '0');
      if (tid == 0 || tid == faultingThread)
        continue;
      ThreadStat stat;
      const bool known = readThreadStat(tid, stat);
      {
        Line line(fd);
        line << "\n\nnext thread: 0x";
        line.hex(static_cast<std::uint64_t>(tid)) << ", priority ";
        line.dec(stat.priority) << "\n";
      }
      if (known)
        printThreadTimes(fd, stat);
    }
  }
  ::close(directory);
}

void copyFile(int toFd, const char* path)
{
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return;
  char buffer[4096];
  ssize_t got;
  while ((got = ::read(fd, buffer, sizeof buffer)) > 0)
    if (!writeAll(toFd, buffer, static_cast<std::size_t>(got)))
      break;
  ::close(fd);
}

void writeRegisters(int fd, const void* context)
{
  static constexpr std::pair<const char*, int> REGISTERS[] = {
      {"rax", REG_RAX}, {"rbx", REG_RBX}, {"rcx", REG_RCX},    {"rdx", REG_RDX}, {"rsi", REG_RSI},
      {"rdi", REG_RDI}, {"rbp", REG_RBP}, {"rsp", REG_RSP},    {"r8", REG_R8},   {"r9", REG_R9},
      {"r10", REG_R10}, {"r11", REG_R11}, {"r12", REG_R12},    {"r13", REG_R13}, {"r14", REG_R14},
      {"r15", REG_R15}, {"rip", REG_RIP}, {"eflags", REG_EFL}, {"err", REG_ERR}, {"trapno", REG_TRAPNO},
      {"cr2", REG_CR2},
  };
  for (const auto& [name, index] : REGISTERS)
  {
    Line line(fd);
    line << name << " 0x";
    line.hex(registerValue(context, index)) << "\n";
  }
}

// A text dump: the description, the registers, the faulting thread's stack
// and the memory map, so that addresses can be resolved later.
bool writeDump(int fd, int signalNumber, const siginfo_t* info, const void* context)
{
  {
    Line line(fd);
    line << "crash dump of process ";
    line.dec(::getpid()) << ", thread ";
    line.dec(currentThreadId()) << ", signal ";
    line.dec(signalNumber) << "\n";
  }
  printDescription(fd, signalNumber, info, context);
  writeText(fd, "\nregisters:\n");
  writeRegisters(fd, context);
  writeText(fd, "\nbacktrace:\n");
  printBacktrace(fd, context);
  writeText(fd, "\nmemory map:\n");
  copyFile(fd, "/proc/self/maps");
  return ::fsync(fd) == 0 || errno == EINVAL;
}

void createDump(int signalNumber, const siginfo_t* info, const void* context)
{
  char path[4096];
  if (!KybInit::getProgramCrashdumpfile(static_cast<std::uint32_t>(::getpid()), path, sizeof path))
  {
    writeText(STDOUT_FILENO, "error getting crashdump filename\n");
    return;
  }
  // Never through a planted link, and never appending to an old file.
  ::unlink(path);
  const int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0)
  {
    printError(STDOUT_FILENO, "error creating crashdump file", errno);
    return;
  }
  if (!writeDump(fd, signalNumber, info, context))
    printError(STDOUT_FILENO, "error writing crashdump", errno);
  ::close(fd);
}

void onWatchdog(int)
{
  ::_exit(1);
}

void startWatchdog()
{
  struct sigaction action = {};
  action.sa_handler = &onWatchdog;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGALRM, &action, nullptr);
  ::alarm(WATCHDOG_SECONDS);
}

void onFault(int signalNumber, siginfo_t* info, void* context)
{
  const pid_t self = currentThreadId();
  pid_t expected = 0;
  if (!reportingThread.compare_exchange_strong(expected, self))
  {
    if (expected == self)
    {
      writeText(STDOUT_FILENO, "error in exception handler: \n");
      printDescription(STDOUT_FILENO, signalNumber, info, context);
      ::_exit(1);
    }
    for (;;) // another thread reports and ends the process
      ::pause();
  }
  startWatchdog();
  printDescription(STDOUT_FILENO, signalNumber, info, context);
  createDump(signalNumber, info, context);

  {
    Line line(STDOUT_FILENO);
    line << "\nbacktrace of the crashing thread 0x";
    line.hex(static_cast<std::uint64_t>(self)) << ":\n";
  }
  printBacktrace(STDOUT_FILENO, context);
  ThreadStat stat;
  if (readThreadStat(self, stat))
    printThreadTimes(STDOUT_FILENO, stat);
  printOtherThreads(STDOUT_FILENO, self);
  ::_exit(1);
}

// Day within its month of a day counted from 1601-01-01, the epoch in which
// the system reported thread times originally.
std::uint64_t dayWithinMonth(std::uint64_t daysSince1601)
{
  // Civil date from a day number (proleptic Gregorian), era-based.
  const std::int64_t z = static_cast<std::int64_t>(daysSince1601) - 134774 + 719468; // days since 0000-03-01
  const std::int64_t era = z / 146097;
  const std::int64_t dayOfEra = z - era * 146097;
  const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const std::int64_t monthIndex = (5 * dayOfYear + 2) / 153;
  return static_cast<std::uint64_t>(dayOfYear - (153 * monthIndex + 2) / 5);
}
} // namespace

std::size_t CrashHandler::describe(char* buffer, std::size_t capacity, int signalNumber, const siginfo_t* info,
                                   const void* context)
{
  Text text(buffer, capacity);
  text << "caught exception: ";
  const char* name = exceptionName(signalNumber, info, context);
  if (name)
    text << name;
  else
    (text << "0x").hex(static_cast<std::uint64_t>(signalNumber));
  if (name && info && std::strcmp(name, "EXCEPTION_ACCESS_VIOLATION") == 0)
  {
    const bool write = (registerValue(context, REG_ERR) & 2) != 0;
    text << " (" << (write ? "write to" : "read from") << " address 0x";
    text.hex(reinterpret_cast<std::uint64_t>(info->si_addr)) << ")";
  }
  text << " at address 0x";
  text.hex(registerValue(context, REG_RIP)) << "\n";
  return text.length();
}

std::size_t CrashHandler::formatThreadTime(char* buffer, std::size_t capacity, std::uint64_t milliseconds)
{
  const std::uint64_t seconds = milliseconds / 1000;
  const std::uint64_t days = dayWithinMonth(seconds / 86400);
  const std::uint64_t parts[] = {days, seconds / 3600 % 24, seconds / 60 % 60, seconds % 60};
  const char* units[] = {"d", "h", "m", "s"};
  Text text(buffer, capacity);
  for (int i = 0; i < 4; ++i)
    if (parts[i] != 0)
    {
      text << " ";
      text.dec(static_cast<std::int64_t>(parts[i])) << units[i];
    }
  text << " ";
  text.dec(static_cast<std::int64_t>(milliseconds % 1000)) << "ms";
  return text.length();
}

namespace
{
void useAlternateStack(char* stack, std::size_t size)
{
  stack_t alternate = {};
  alternate.ss_sp = stack;
  alternate.ss_size = size;
  ::sigaltstack(&alternate, nullptr);
}

// A thread's own alternate stack, switched off before its memory goes.
class ThreadAlternateStack
{
public:
  ThreadAlternateStack() : m_stack(std::make_unique<char[]>(sizeof alternateStack))
  {
    useAlternateStack(m_stack.get(), sizeof alternateStack);
  }
  ~ThreadAlternateStack()
  {
    stack_t disabled = {};
    disabled.ss_flags = SS_DISABLE;
    ::sigaltstack(&disabled, nullptr);
  }

private:
  std::unique_ptr<char[]> m_stack;
};
} // namespace

void CrashHandler::prepareThread()
{
  static thread_local ThreadAlternateStack stack;
}

void CrashHandler::install()
{
  useAlternateStack(alternateStack, sizeof alternateStack);

  // The first backtrace() loads the unwinder, which allocates: not in the handler.
  void* frame[1];
  ::backtrace(frame, 1);
  clockTicksPerSecond = ::sysconf(_SC_CLK_TCK) > 0 ? ::sysconf(_SC_CLK_TCK) : 100;

  struct sigaction action = {};
  action.sa_sigaction = &onFault;
  // SA_NODEFER: a fault inside the handler reaches it again and is reported
  // as a nested fault instead of killing the process silently.
  action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
  sigemptyset(&action.sa_mask);
  for (const int signalNumber : HANDLED_SIGNALS)
    ::sigaction(signalNumber, &action, nullptr);
}

void Debug::printBacktrace(std::int32_t) {}

} // namespace Kyb
