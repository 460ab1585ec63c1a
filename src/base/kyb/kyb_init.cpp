#include "kyb_init.h"

#include "kyb_translator.h"

#include <QStandardPaths>

#include <climits>
#include <cstring>

namespace Kyb
{
Application_t KybInit::_app = APP_OTHER;
QString KybInit::_config_version;
QString KybInit::_roaming_cfg_dir;
QString KybInit::_roaming_version_cfg_dir;
QString KybInit::_nonroaming_cfg_dir;
QString KybInit::_software_dir;
QString KybInit::_profile_dir;
QString KybInit::_version_profile_dir;
QString KybInit::_configured_profile_dir;
QString KybInit::_temp_dir;
std::int32_t KybInit::_startwatch_socket = -1;
bool KybInit::_main_window_started = false;

namespace
{
struct ApplicationFacts
{
  const char* name;
  const char* displayName;
  bool profileDirectory;
};

constexpr ApplicationFacts APPLICATIONS[] = {
    {"dunvek", "DUNVEK", true},          {"kelvo", "KELVO", true},    {"vexo", "VEXO", true},
    {"orvix", "ORVIX", false},           {"pelmar", "PELMAR", false}, {"stoven", "STOVEN", false},
    {"malvor", "MALVOR", true},          {"server", "server", false}, {"other", "other", true},
    {"vexoviewer", "VEXO Viewer", true}, {"gesrin", "GESRIN", true},  {"gesrinviewer", "GESRIN Viewer", true},
};
constexpr ApplicationFacts UNKNOWN_APPLICATION = {"other", "other", false};

const ApplicationFacts& factsOf(Application_t kind)
{
  const auto index = static_cast<std::uint32_t>(kind);
  return index < std::size(APPLICATIONS) ? APPLICATIONS[index] : UNKNOWN_APPLICATION;
}

// The crash handler builds the dump name from this copy: it must not allocate.
char crashDirectory[PATH_MAX] = {};
constexpr qsizetype MAX_TEMP_DIRECTORY = PATH_MAX - 32;
} // namespace

const char* KybInit::getApplicationName()
{
  return factsOf(_app).name;
}

QString KybInit::getTranslatedApplicationName()
{
  return QString::fromLatin1(factsOf(_app).displayName);
}

bool KybInit::hasProfileDirectory(Application_t kind)
{
  return factsOf(kind).profileDirectory;
}

const QString& KybInit::getConfigDirectory(ConfigDirectory which)
{
  switch (which)
  {
  case CFG_ROAMING_VERSION:
    return _roaming_version_cfg_dir;
  case CFG_NONROAMING:
    return _nonroaming_cfg_dir;
  default:
    return _roaming_cfg_dir;
  }
}

const QString& KybInit::getProfileDirectory(ProfileDirectory_t which)
{
  switch (which)
  {
  case PROFILE:
    return _profile_dir;
  case PROFILE_VERSION:
    return _version_profile_dir;
  default:
    return _configured_profile_dir;
  }
}

QString KybInit::createVersionConfigName(const QString& name)
{
  return _roaming_version_cfg_dir + u'/' + name;
}

// Logs and dumps live in the user's own non-roaming directory, never in the
// shared /tmp, where another user could plant a file or link of that name.
QString KybInit::getTempDirectory()
{
  if (!_temp_dir.isEmpty())
    return _temp_dir;
  const QString configDir = qEnvironmentVariable("KYB_CONFIG_DIR");
  if (!configDir.isEmpty())
    return QString(configDir).replace(u'\\', u'/') + QStringLiteral("/tmp");
  return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/zuv/tmp");
}

void KybInit::setTempDirectory(const QString& dir)
{
  _temp_dir = dir;
  const QByteArray bytes = dir.toLocal8Bit();
  if (bytes.size() < MAX_TEMP_DIRECTORY)
    std::memcpy(crashDirectory, bytes.constData(), static_cast<std::size_t>(bytes.size()) + 1);
  else
    crashDirectory[0] = '\0';
}

QString KybInit::getProgramLogfile(std::uint32_t pid)
{
  const QString dir = getTempDirectory();
  if (pid == 0 || dir.isEmpty() || dir.size() > MAX_TEMP_DIRECTORY)
    return QString::fromLatin1(NO_LOG_FILE);
  return QStringLiteral("%2/ZUV-%1.log").arg(pid).arg(dir);
}

bool KybInit::getProgramCrashdumpfile(std::uint32_t pid, char* buffer, std::uint32_t capacity)
{
  if (crashDirectory[0] == '\0')
    return false;
  // Plain copies only: snprintf is not async-signal-safe.
  char digits[10];
  std::size_t digitCount = 0;
  do
  {
    digits[digitCount++] = static_cast<char>('0' + pid % 10);
    pid /= 10;
  } while (pid != 0);

  const std::size_t dirLength = std::strlen(crashDirectory);
  const std::size_t length = dirLength + std::strlen("/ZUV-") + digitCount + std::strlen(".dmp");
  if (length >= capacity)
    return false;
  char* out = buffer;
  out = ::stpcpy(out, crashDirectory);
  out = ::stpcpy(out, "/ZUV-");
  while (digitCount > 0)
    *out++ = digits[--digitCount];
  std::strcpy(out, ".dmp");
  return true;
}

void KybInit::InitTranslator(const QString& language)
{
  new Translator(language);
  installTranslator("Kyb");
}

void KybInit::InitTranslator(std::uint32_t languages, const QString& name)
{
  new Translator(languages, name.isEmpty() ? QString::fromLatin1(getApplicationName()) : name);
  installTranslator("Kyb");
}

void KybInit::CloseTranslator()
{
  delete Translator::instance();
}

} // namespace Kyb
