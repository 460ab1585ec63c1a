#include "kyb_sys_info.h"

#include "kyb_error.h"
#include "kyb_file_info.h"
#include "kyb_init.h"
#include "kyb_zipped_tar.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSettings>
#include <QTextStream>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace Kyb
{
namespace
{
constexpr qint64 MAX_CONFIG_FILE_SIZE = 512000;
constexpr qint64 MAX_LOG_AGE_DAYS = 7;
const QString NOT_FOUND = QString::fromLatin1(std::strerror(ENOENT));

// One group of values of a settings dump, or the reason it is missing.
struct Key
{
  QString path;
  std::vector<std::pair<QString, QStringList>> values;
  QString error;
};

using Section = std::vector<Key>;

Key missingKey(const QString& path)
{
  return {path, {}, NOT_FOUND};
}

void addValue(Key& key, const QString& name, const QStringList& value)
{
  QStringList redacted;
  for (const QString& part : value)
    redacted << SysInfo::redactValue(name, part);
  key.values.emplace_back(name, redacted);
}

QString firstLine(const QString& path)
{
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return QString();
  return QString::fromUtf8(file.readLine(4096)).trimmed();
}

Section settingsSection(QSettings::Scope scope)
{
  const QSettings settings(QSettings::IniFormat, scope, QStringLiteral("ZUV"));
  if (!QFileInfo::exists(settings.fileName()))
    return {missingKey(settings.fileName())};
  Key key{settings.fileName(), {}, {}};
  for (const QString& name : settings.allKeys())
  {
    const QVariant value = settings.value(name);
    addValue(key, name,
             value.typeId() == QMetaType::QStringList ? value.toStringList() : QStringList{value.toString()});
  }
  return {key};
}

// The values of a directory of one-line files, as the kernel offers them.
Section fileValuesSection(const QString& path, const QStringList& names = {})
{
  const QDir dir(path);
  if (!dir.exists())
    return {missingKey(path)};
  Key key{path, {}, {}};
  const QStringList files = names.isEmpty() ? dir.entryList(QDir::Files | QDir::Readable, QDir::Name) : names;
  for (const QString& name : files)
    if (FileInfo(dir.filePath(name)).isReadableFile())
      addValue(key, name, {firstLine(dir.filePath(name))});
  return {key};
}

Section environmentFileSection(const QString& path)
{
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return {missingKey(path)};
  Key key{path, {}, {}};
  while (!file.atEnd())
  {
    const QString line = QString::fromUtf8(file.readLine()).trimmed();
    const qsizetype equals = line.indexOf(u'=');
    if (equals > 0 && !line.startsWith(u'#'))
      addValue(key, line.left(equals), {line.mid(equals + 1)});
  }
  return {key};
}

Section processEnvironmentSection()
{
  const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  QStringList names = environment.keys();
  names.sort();
  Key key{QStringLiteral("environment of process %1").arg(QCoreApplication::applicationPid()), {}, {}};
  for (const QString& name : std::as_const(names))
    addValue(key, name, {environment.value(name)});
  return {key};
}

// The graphics cards of the kernel's display manager: card0, card1, ...
QStringList graphicsCards()
{
  const QDir drm(QStringLiteral("/sys/class/drm"));
  QStringList cards;
  for (const QString& entry : drm.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System, QDir::Name))
    if (entry.startsWith(QLatin1StringView("card")) && !entry.contains(u'-'))
      cards << drm.filePath(entry);
  return cards;
}

QString driverOf(const QString& card)
{
  const QString target = QFile::symLinkTarget(card + QStringLiteral("/device/driver"));
  return target.isEmpty() ? QString() : QFileInfo(target).fileName();
}

Section videoAdapterSection()
{
  const QStringList cards = graphicsCards();
  if (cards.isEmpty())
    return {missingKey(QStringLiteral("/sys/class/drm"))};
  Section section;
  for (const QString& card : cards)
  {
    Key key{card, {}, {}};
    addValue(key, QStringLiteral("vendor"), {firstLine(card + QStringLiteral("/device/vendor"))});
    addValue(key, QStringLiteral("device"), {firstLine(card + QStringLiteral("/device/device"))});
    addValue(key, QStringLiteral("driver"), {driverOf(card)});
    section.push_back(key);
  }
  return section;
}

void writeKey(QTextStream& out, const Key& key)
{
  if (!key.error.isEmpty())
  {
    out << "error while opening " << key.path << ": " << key.error << "\n";
    return;
  }
  out << "[" << key.path << "]\n";
  for (const auto& [name, value] : key.values)
  {
    out << "  " << (name.isEmpty() ? QStringLiteral("@") : name);
    if (value.size() == 1)
      out << " (REG_SZ) " << value.first() << "\n";
    else
    {
      out << " (REG_MULTI_SZ)\n";
      for (const QString& part : value)
        out << "    " << part << "\n";
    }
  }
}

void writeSection(QTextStream& out, const QString& title, const Section& section)
{
  out << title << "\n" << QString(title.size(), u'-') << "\n";
  for (const Key& key : section)
    writeKey(out, key);
  out << "\n";
}

bool connectedToADisplay(const QString& card)
{
  const QDir drm(QStringLiteral("/sys/class/drm"));
  const QString prefix = QFileInfo(card).fileName() + u'-';
  for (const QString& connector : drm.entryList({prefix + u'*'}, QDir::Dirs | QDir::System))
    if (firstLine(drm.filePath(connector) + QStringLiteral("/status")) == QLatin1StringView("connected"))
      return true;
  return false;
}

void describeCard(QTextStream& out, const QString& card)
{
  out << QFileInfo(card).fileName() << "\n";
  if (!QFileInfo::exists(card + QStringLiteral("/device")))
  {
    out << "  (device has no matching registry entry)\n";
    return;
  }
  const QString vendor = firstLine(card + QStringLiteral("/device/vendor"));
  const QString device = firstLine(card + QStringLiteral("/device/device"));
  if (!vendor.isEmpty() && !device.isEmpty())
    out << "  Adapter:      " << vendor << ":" << device << "\n";
  bool isNumber = false;
  const qulonglong memory = firstLine(card + QStringLiteral("/device/mem_info_vram_total")).toULongLong(&isNumber);
  if (isNumber)
    out << "  Memory:       " << (memory >> 20) << " MB\n";
  const QString driver = driverOf(card);
  if (driver.isEmpty())
    return;
  out << "  Driver:       " << driver << "\n";
  const QString version = firstLine(QStringLiteral("/sys/module/%1/version").arg(driver));
  if (!version.isEmpty())
    out << "    Version:    " << version << "\n";
}

void writeGLString(QTextStream& out, const char* label, const GLubyte* text)
{
  out << label << (text ? QString::fromLatin1(reinterpret_cast<const char*>(text)) : QStringLiteral("unknown")) << "\n";
}

QStringList entryNames(const QString& directory)
{
  return QDir(directory).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
}

QDateTime creationTime(const FileInfo& info)
{
  const QDateTime birth = info.birthTime();
  return birth.isValid() ? birth : info.lastModified();
}
} // namespace

QString SysInfo::redactValue(const QString& name, const QString& value)
{
  static const QRegularExpression secretName(QStringLiteral("PASS|TOKEN|SECRET|KEY|CREDENTIAL"),
                                             QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression urlUser(QStringLiteral("([A-Za-z][A-Za-z0-9+.-]*://)[^/@\\s]+@"));
  if (!value.isEmpty() && secretName.match(name).hasMatch())
    return QStringLiteral("<redacted>");
  return QString(value).replace(urlUser, QStringLiteral("\\1<redacted>@"));
}

void SysInfo::collectSystemInfo(ZippedTarWriter& writer, const QString& prefix)
{
  QStringList generated;
  for (const Entry& entry : listSystemInfo(prefix, &generated))
  {
    try
    {
      writer.addFile(entry.path, entry.name);
    }
    catch (const Exception&)
    {
      // A name too long for the archive or an unreadable file: left out.
    }
  }
  for (const QString& file : std::as_const(generated))
    QFile::remove(file);
}

bool SysInfo::getMsInfoCmdLine(const QString&, std::vector<QString>&)
{
  return false;
}

void SysInfo::addLogs(std::vector<Entry>& entries, const QString& prefix)
{
  const QString logDir = KybInit::getConfigDirectory(KybInit::CFG_ROAMING) + QStringLiteral("/log");
  const QDateTime now = QDateTime::currentDateTime();
  for (const QString& name : entryNames(logDir))
  {
    const QString suffix = name.right(4).toLower();
    if (suffix != QLatin1StringView(".log") && suffix != QLatin1StringView(".dmp"))
      continue;
    // Older files are left alone: collecting must not delete anything.
    const FileInfo info(logDir + u'/' + name);
    if (info.isReadableFile() && creationTime(info).daysTo(now) <= MAX_LOG_AGE_DAYS)
      entries.push_back({info.filePath(), prefix + QStringLiteral("log/") + name});
  }
}

void SysInfo::addConfigDir(std::vector<Entry>& entries, const QString& directory, const QString& prefix)
{
  const auto smallReadableFile = [](const FileInfo& info) {
    return info.isReadableFile() && info.size() < MAX_CONFIG_FILE_SIZE;
  };
  for (const QString& name : entryNames(directory))
  {
    if (name.left(10).compare(QLatin1StringView("clipboard-"), Qt::CaseInsensitive) == 0)
      continue;
    const FileInfo info(directory + u'/' + name);
    if (smallReadableFile(info))
      entries.push_back({info.filePath(), prefix + name});
    else if (info.isReadableDir() && name.startsWith(u'v'))
      for (const QString& inner : entryNames(info.filePath()))
      {
        const FileInfo innerInfo(info.filePath() + u'/' + inner);
        if (smallReadableFile(innerInfo))
          entries.push_back({innerInfo.filePath(), prefix + name + u'/' + inner});
      }
  }
}

std::vector<SysInfo::Entry> SysInfo::listSystemInfo(const QString& prefix, QStringList* generated)
{
  std::vector<Entry> entries;
  const FileInfo installationLog(KybInit::getSoftwareDirectory() + QStringLiteral("/Installation.log"));
  if (installationLog.isReadableFile())
    entries.push_back({installationLog.filePath(), prefix + QStringLiteral("Installation.log")});
  addLogs(entries, prefix);
  addConfigDir(entries, KybInit::getConfigDirectory(KybInit::CFG_ROAMING), prefix + QStringLiteral("config/"));
  const QString& profile = KybInit::getProfileDirectory(KybInit::PROFILE);
  if (!profile.isEmpty() && FileInfo(profile).isReadableDir())
    addConfigDir(entries, profile, prefix + QStringLiteral("profile/"));

  const QString tempDir = KybInit::getTempDirectory();
  QDir().mkpath(tempDir);
  const std::pair<const char*, bool (*)(const QString&)> descriptions[] = {
      {"registry.log", &saveRegistryInfo},
      {"displaydevices.log", &saveDisplayDevicesInfo},
      {"opengl.log", &saveOpenGLInfo},
  };
  for (const auto& [name, save] : descriptions)
  {
    const QString file = tempDir + u'/' + QLatin1StringView(name);
    if (!save(file))
      continue;
    entries.push_back({file, prefix + QLatin1StringView(name)});
    if (generated)
      *generated << file;
  }

  const FileInfo benchmark(KybInit::getVersionConfigName(QStringLiteral("gcad_benchmark.dat")));
  if (!benchmark.filePath().isEmpty() && benchmark.isReadableFile())
    entries.push_back({benchmark.filePath(), prefix + QStringLiteral("gcad_benchmark.dat")});
  return entries;
}

bool SysInfo::saveRegistryInfo(const QString& fileName)
{
  QFile file(fileName);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
    return false;
  QTextStream out(&file);
  writeSection(out, QStringLiteral("ZUV global settings"), settingsSection(QSettings::SystemScope));
  writeSection(out, QStringLiteral("ZUV user settings"), settingsSection(QSettings::UserScope));
  writeSection(
      out, QStringLiteral("Current Control Set"),
      fileValuesSection(QStringLiteral("/proc/sys/kernel"), {QStringLiteral("hostname"), QStringLiteral("ostype"),
                                                             QStringLiteral("osrelease"), QStringLiteral("version")}));
  writeSection(out, QStringLiteral("global environment"), environmentFileSection(QStringLiteral("/etc/environment")));
  writeSection(out, QStringLiteral("user environment"), processEnvironmentSection());
  writeSection(out, QStringLiteral("video adapters"), videoAdapterSection());
  writeSection(out, QStringLiteral("NVIDIA settings"), fileValuesSection(QStringLiteral("/proc/driver/nvidia")));
  writeSection(out, QStringLiteral("ATI settings"), fileValuesSection(QStringLiteral("/sys/module/amdgpu/parameters")));
  writeSection(out, QStringLiteral("Matrox settings"),
               fileValuesSection(QStringLiteral("/sys/module/mgag200/parameters")));
  return true;
}

bool SysInfo::saveDisplayDevicesInfo(const QString& fileName)
{
  QFile file(fileName);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
    return false;
  QTextStream out(&file);
  for (const QString& card : graphicsCards())
    if (connectedToADisplay(card))
      describeCard(out, card);
  return true;
}

// Needs the GUI application: without it there is no context to ask.
bool SysInfo::saveOpenGLInfo(const QString& fileName)
{
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    return false;
  QFile file(fileName);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
    return false;
  QTextStream out(&file);

  QOffscreenSurface surface;
  surface.create();
  QOpenGLContext context;
  const bool current = context.create() && context.makeCurrent(&surface);
  QOpenGLFunctions* gl = current ? context.functions() : nullptr;
  const auto glString = [gl](GLenum name) { return gl ? gl->glGetString(name) : nullptr; };

  writeGLString(out, "Vendor:         ", glString(GL_VENDOR));
  writeGLString(out, "Renderer:       ", glString(GL_RENDERER));
  writeGLString(out, "Version:        ", glString(GL_VERSION));
  out << "Extensions:     ";
  if (const GLubyte* extensions = glString(GL_EXTENSIONS))
  {
    out << "\n";
    for (const QString& extension : QString::fromLatin1(reinterpret_cast<const char*>(extensions)).split(u' '))
      out << QString(16, u' ') << extension << "\n";
  }
  else
    out << "unknown\n";
  out << "(missing wglGetExtensionsStringARB)\n";
  if (current)
    context.doneCurrent();
  return true;
}

} // namespace Kyb
