#pragma once

#include "kyb_global.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <cstdio>
#include <iosfwd>
#include <vector>

struct stat;

namespace Kyb
{
class ErrorLog;

// The one door to the operating system: files, directories, environment,
// virtual-memory blocks, processes, time and facts about the machine.
// Failures are reported by the results only; unsupported open modes are
// programming errors.
class KYB_EXPORT OS
{
public:
  OS() = delete;

  // The numbers are part of the interface. A fixed underlying type
  // makes any int a valid value, which the operations must handle.
  enum OpenMode : int
  {
    READ_TEXT = 0,
    READ_BINARY = 1,
    WRITE_TEXT = 2,
    WRITE_BINARY = 3,
    APPEND_TEXT = 4,
    APPEND_BINARY = 5
  };

  enum RunMode : int
  {
    RUN_WAIT = 0,
    RUN_BACKGROUND = 1
  };

  enum Machine_t
  {
    MACHINE_32 = 0,
    MACHINE_64 = 1
  };

  // One removable or optical drive.
  struct KYB_EXPORT Medium
  {
    enum Type_t
    {
      CDROM = 0,
      REMOVABLE = 2
    };

    Type_t type = REMOVABLE;
    QString device;
    QString mountPoint;
    QString displayName;

    bool operator==(const Medium& other) const = default;
  };

  using SignalHandler = void (*)(int);

  // Files
  static int openFile(const QString& path, OpenMode mode);
  static void closeFile(int descriptor);
  static FILE* openFileStream(const QString& path, OpenMode mode);
  static void openStdStream(std::ifstream& stream, const QString& path, OpenMode mode);
  static void openStdStream(std::ofstream& stream, const QString& path, OpenMode mode);
  static int stat(const QString& path, struct ::stat* status);
  // Does not follow a symbolic link: the status is the link's own.
  static int lstat(const QString& path, struct ::stat* status);
  static bool chmod(const QString& path, int permissions);
  static bool unlink(const QString& path);
  static bool rename(const QString& from, const QString& to);
  static bool copyFile(const QString& from, const QString& to);
  static bool hardLink(const QString& existing, const QString& link);
  static bool linkOrCopy(const QString& source, const QString& target);
  static bool convertToFATStylePath(const QString& path, QString& shortPath);

  // Directories
  static bool mkdir(const QString& path);
  static bool rmdir(const QString& path);
  // Deletes a file, or a directory with everything below it, without
  // recursion. Symbolic links are removed themselves, never followed. Stops at
  // the first failure, reported as one translated entry in the required log;
  // what was deleted before stays deleted.
  static bool deleteDirectoryRecursion(const QString& path, ErrorLog* log);
  static bool changeCWD(const QString& path);
  static QString getCWD();
  static QString convertSeparators(const QString& path);
  static QString convertSeparatorsToUnix(const QString& path);
  static bool readDirectory(const QString& directory, std::vector<QString>& entries);
  // KiB, saturated at the largest int; -1 on failure.
  static int getFreeDiscSpace(const QString& path);
  static int getPartitionSize(const QString& path);

  // Environment and signals
  static bool getEnv(const QString& name, QString* value = nullptr);
  // An empty value removes the variable.
  static bool setEnv(const QString& name, const QString& value);
  static SignalHandler signal(int signalNumber, SignalHandler handler);

  // Full path of an executable found directly, on PATH or in the software's bin directory.
  static QString which(const QString& program);

  // Virtual-memory blocks: whole pages, zero-filled, counted in KiB against a limit.
  static void* allocVirtualMemory(unsigned size);
  // Null when refused; the old block then stays valid and counted as before.
  static void* reallocVirtualMemory(void* block, unsigned oldSize, unsigned newSize);
  static bool freeVirtualMemory(void* block, unsigned size);
  static void setMaxVirtualMemorySize(int kib);
  // KiB that the blocks handed out count together.
  static int getAllocatedVirtualMemorySize();
  static unsigned getpagesize();
  static int mlock(const void* address, unsigned length);
  static int munlock(const void* address, unsigned length);

  // Memory sizes in KiB
  static int getSizeOfMemory();
  static void setSizeOfMemory(int kib);
  static int getSizeOfFreeSystemMemory();
  static int getSizeOfFreeSwap();
  static int getSizeOfUsedSwap();
  static unsigned getMaxSizeOfProcess();
  static unsigned getSizeOfProcess();

  // Processes
  static int getPID();
  static bool pidExists(int pid);
  static bool processCanBeTerminated(int pid);
  // Runs the program that the first word names, without a shell; true only
  // when it has ended with exit code 0. The output pointers must be null.
  static bool executeShell(const QString& commandLine, RunMode mode = RUN_WAIT, QString* standardOutput = nullptr,
                           QString* standardError = nullptr);
  static bool executeShellAsUser(const QString& user, const QString& password, const QString& application,
                                 const QString& commandLine);
  static bool openPreferredApplication(const QString& pathOrAddress);
  static void usleep(unsigned microseconds);
  static int getNumberOfCPUs();
  static void setNumberOfCPUs(int count);

  // Time
  static void getTime(std::uint32_t* seconds, std::uint32_t* microseconds);
  static void convertTime(std::uint32_t* seconds, std::uint32_t* microseconds, std::uint32_t givenMicroseconds,
                          int second, int minute, int hour, int day, int month, int year);
  // The C library's local-time text, followed by ", <microseconds> us" when asked.
  static QString __getTimeString(std::uint32_t seconds, std::uint32_t microseconds, bool withMicroseconds);
  static unsigned getRandom();

  // System information
  static QString getHostname();
  static QByteArray getEthernetAddress();
  static QByteArray getInternetProxy();
  static Machine_t getMachineType();
  static QString getOSName();
  static QString getCPUVendorName();
  static QString getCPUName();
  static QString getSoftwareVersionName();
  static bool getGraphicCardInfo(unsigned* memoryKiB, unsigned char* accelerationLevel, QString* driverVersion,
                                 QString* adapterName);
  static void getRemovableMedia(std::vector<Medium>* media);

  // The main process's id, stored by start-up.
  static int _main_pid;
};

} // namespace Kyb
