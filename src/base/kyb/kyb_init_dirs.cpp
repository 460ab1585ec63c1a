// Start-up of the process: standard streams, failure handlers, the system's
// directories, the launcher option and the versioned configuration search.
#include "kyb_init.h"

#include "kyb_crash_handler.h"
#include "kyb_error.h"
#include "kyb_new_handler.h"
#include "kyb_os.h"
#include "kyb_pool_thread.h"
#include "kyb_progress.h"
#include "kyb_unit.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace Kyb
{
namespace
{
const QLatin1StringView START_WATCH_OPTION("-start-watch-socket");
const QLatin1StringView NO_VERSION_KEY("000000");
const QLatin1StringView ANY_VERSION_KEY("999999");

QString toUnixSeparators(QString path)
{
  return path.replace(u'\\', u'/');
}

bool exists(const QString& path)
{
  return QFileInfo::exists(path);
}

QString programFilePath()
{
  return QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
}

// A name's base and extension, split at its last '.'.
std::pair<QString, QString> splitExtension(const QString& name)
{
  const qsizetype dot = name.lastIndexOf(u'.');
  if (dot < 0)
    return {name, QString()};
  return {name.left(dot), name.mid(dot)};
}

// Appends to an existing file; the default log is created private and never
// through a planted link.
int openLogFile(const QByteArray& path, bool privateFile)
{
  const int flags = O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | (privateFile ? O_NOFOLLOW : 0);
  return ::open(path.constData(), flags, privateFile ? 0600 : 0666);
}

void redirectTo(const QByteArray& path, bool privateFile)
{
  std::fflush(stdout);
  std::fflush(stderr);
  const int fd = openLogFile(path, privateFile);
  if (fd < 0 || ::dup2(fd, STDOUT_FILENO) < 0)
    std::fprintf(stderr, "Could not redirect stdout to %s\n", path.constData());
  if (fd < 0 || ::dup2(fd, STDERR_FILENO) < 0)
    std::fprintf(stdout, "Could not redirect stderr to %s\n", path.constData());
  if (fd >= 0)
    ::close(fd);
}

void createPrivateDirectory(const QString& path)
{
  QDir().mkpath(path);
  QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}
} // namespace

void KybInit::InitLibrary(Application_t kind, QStringList& args)
{
  // QCoreApplication took the user's locale: numbers in texts and files use '.'.
  std::setlocale(LC_NUMERIC, "C");
  initConfigDirectories();
  redirectStandardStreams();
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  std::setvbuf(stderr, nullptr, _IONBF, 0);
  std::ios::sync_with_stdio(true);
  installFailureHandlers();
  _app = kind;
  OS::_main_pid = OS::getPID();
  printBanner();
  applyNumberOfCPUs();
  createDirectories();
  if (hasProfileDirectory(kind))
    initProfileDirectory();
  initSoftwareDirectory();
  if (QCoreApplication::instance())
    QCoreApplication::addLibraryPath(_software_dir + QStringLiteral("/lib"));
  parseStartWatchSocket(args);
}

void KybInit::CloseLibrary()
{
  PoolForThreads::deinitialize();
  Progress::destroyGUIEventCreators();
  Progress::reset();
  UnitDiff::clearUnits();
}

void KybInit::installFailureHandlers()
{
  CrashHandler::install();
  NewHandler::install();
}

void KybInit::redirectStandardStreams()
{
  const char* console = std::getenv("KYB_CONSOLE");
  if (console && std::strncmp(console, "file:", 5) != 0)
    return; // keep the terminal: a process of its own has no console to open here
  const char* givenFile = console ? console + 5 : "";
  if (*givenFile)
  {
    redirectTo(QByteArray(givenFile), false);
    return;
  }
  const QByteArray logFile = getProgramLogfile(static_cast<std::uint32_t>(::getpid())).toLocal8Bit();
  if (logFile != NO_LOG_FILE) // never deleted
    ::unlink(logFile.constData());
  redirectTo(logFile, true);
}

// A machine can be made to look smaller than it is, e.g. to share it fairly.
void KybInit::applyNumberOfCPUs()
{
  bool isNumber = false;
  const uint count = qEnvironmentVariable("KYB_NUMBER_OF_CPUS").toUInt(&isNumber);
  if (isNumber)
    OS::setNumberOfCPUs(static_cast<int>(count));
}

void KybInit::printBanner()
{
  std::printf("%s %s Rev. %s Build %s: System memory management\n", getApplicationName(), SOFTWARE_VERSION, REVISION,
              BUILD_DATE);
  std::fflush(stdout);
}

void KybInit::initConfigDirectories()
{
  const QString version = QString::fromLatin1(SOFTWARE_VERSION);
  _config_version = u'v' + version.left(version.indexOf(u'-'));

  const QString configDir = qEnvironmentVariable("KYB_CONFIG_DIR");
  if (!configDir.isEmpty())
  {
    _roaming_cfg_dir = toUnixSeparators(configDir);
    _nonroaming_cfg_dir = _roaming_cfg_dir;
  }
  else
  {
    _roaming_cfg_dir = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/zuv");
    _nonroaming_cfg_dir =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/zuv");
  }
  _roaming_version_cfg_dir = _roaming_cfg_dir + u'/' + _config_version;
  setTempDirectory(_nonroaming_cfg_dir + QStringLiteral("/tmp"));
  // The log goes there before anything else is created.
  createPrivateDirectory(_temp_dir);
}

void KybInit::createDirectories()
{
  for (const QString& dir :
       {_roaming_cfg_dir, _roaming_version_cfg_dir, _nonroaming_cfg_dir, _roaming_cfg_dir + QStringLiteral("/log")})
    QDir().mkpath(dir);
}

// The machine-wide settings name the profile directory; otherwise the shared
// data location holds it, or the environment names it.
void KybInit::initProfileDirectory()
{
  const QSettings machineSettings(QSettings::IniFormat, QSettings::SystemScope, QStringLiteral("ZUV"));
  _profile_dir = machineSettings.value(QStringLiteral("ProfileDirectory")).toString();
  const QStringList dataDirs = QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
  const QString defaultDir = (dataDirs.isEmpty() ? QString() : dataDirs.last()) + QStringLiteral("/ZUV-Profile");

  if (!_profile_dir.isEmpty())
    _configured_profile_dir = _profile_dir;
  else
  {
    _configured_profile_dir = defaultDir;
    if (exists(defaultDir))
      _profile_dir = defaultDir;
  }
  if (_profile_dir.isEmpty())
    _profile_dir = qEnvironmentVariable("KYB_PROFILE_DIR");
  if (_profile_dir.isEmpty())
  {
    _profile_dir = QString();
    _version_profile_dir = QString();
  }
  else
    _version_profile_dir = _profile_dir + u'/' + _config_version;
}

// KYB names the root; otherwise the program lives in <root>/bin/, or the
// working directory is taken.
void KybInit::initSoftwareDirectory()
{
  QString root;
  if (qEnvironmentVariableIsSet("KYB"))
    root = qEnvironmentVariable("KYB");
  else
  {
    const QString program = programFilePath();
    const qsizetype bin = toUnixSeparators(program.toLower()).lastIndexOf(QLatin1StringView("/bin/"));
    root = bin >= 0 ? program.left(bin) : QDir::currentPath();
    if (root.isEmpty() && bin < 0)
      ProgError("Unable to determine KYB root dir", true);
  }
  _software_dir = toUnixSeparators(root.remove(u'"'));
}

void KybInit::parseStartWatchSocket(QStringList& args)
{
  _startwatch_socket = -1;
  for (qsizetype i = 1; i + 1 < args.size(); ++i)
  {
    if (args[i] != START_WATCH_OPTION)
      continue;
    _startwatch_socket = args[i + 1].toInt();
    args.remove(i, 2);
    return;
  }
}

// The launcher listens on a local socket named after the number it passed.
bool KybInit::signalMainWindowStarted()
{
  if (_startwatch_socket < 0 || _main_window_started)
    return true;
  const QByteArray path = (QDir::tempPath() + QStringLiteral("/startwatch-%1").arg(_startwatch_socket)).toLocal8Bit();
  sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  if (static_cast<std::size_t>(path.size()) >= sizeof address.sun_path)
    return false;
  std::memcpy(address.sun_path, path.constData(), static_cast<std::size_t>(path.size()));

  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0)
    return false;
  const char message = 1;
  const bool told = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
                    ::send(fd, &message, 1, MSG_NOSIGNAL) == 1;
  ::close(fd);
  _main_window_started = told;
  return told;
}

QString KybInit::getVersionKey(const QString& name)
{
  QString key;
  for (const QChar c : QStringView(name).left(name.indexOf(u'-')))
    if (c >= u'0' && c <= u'9')
      key += c;
  if (key.isEmpty())
    return NO_VERSION_KEY;
  if (key.size() < 6)
    key += QString(6 - key.size(), u'9');
  return key;
}

// This version's copy, else the copy in the newest version directory not newer
// than this version, else the newest fitting versioned file in the base directory.
QString KybInit::findVersionedFile(const QString& baseDir, const QString& versionDir, const QString& name)
{
  if (baseDir.isEmpty())
    return QString();
  if (exists(versionDir + u'/' + name))
    return versionDir + u'/' + name;
  const QDir base(baseDir);
  if (!base.exists())
    return QString();
  const QFileInfoList entries =
      base.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
  const QString currentKey = getVersionKey(QString::fromLatin1(SOFTWARE_VERSION));

  QString best;
  QString bestKey = NO_VERSION_KEY;
  for (const QFileInfo& entry : entries)
  {
    const QString entryName = entry.fileName();
    if (!entryName.startsWith(u'v') || !entry.isDir())
      continue;
    const QString key = getVersionKey(entryName);
    const QString candidate = baseDir + u'/' + entryName + u'/' + name;
    if (key <= currentKey && key >= bestKey && exists(candidate))
    {
      best = candidate;
      bestKey = key;
    }
  }
  if (!best.isEmpty())
    return best;

  const auto [baseName, extension] = splitExtension(name);
  for (const QFileInfo& entry : entries)
  {
    const QString entryName = entry.fileName();
    if (entryName.size() < name.size() || !entryName.startsWith(baseName) || !entryName.endsWith(extension))
      continue;
    const QString key = getVersionKey(entryName);
    if ((key == ANY_VERSION_KEY || key <= currentKey) && key >= bestKey)
    {
      best = baseDir + u'/' + entryName;
      bestKey = key;
    }
  }
  return best;
}

QString KybInit::getVersionConfigName(const QString& name)
{
  return findVersionedFile(_roaming_cfg_dir, _roaming_version_cfg_dir, name);
}

QString KybInit::getProfileConfigName(const QString& name)
{
  if (_profile_dir.isEmpty())
    return QString();
  return findVersionedFile(_profile_dir, _version_profile_dir, name);
}

bool KybInit::updateConfigDirectory(const QString& name, const QString& fallback)
{
  const QString target = createVersionConfigName(name);
  if (exists(target))
    return true;
  QString source = getVersionConfigName(name);
  if (!QDir().mkpath(target))
    return false;
  if (source == target)
    return true;
  if (source.isEmpty())
  {
    if (!exists(fallback))
      return true;
    source = fallback;
  }
  const QDir sourceDir(source);
  for (const QString& entry : sourceDir.entryList(QDir::Files | QDir::Hidden | QDir::System))
    QFile::copy(sourceDir.filePath(entry), target + u'/' + entry);
  return true;
}

} // namespace Kyb
