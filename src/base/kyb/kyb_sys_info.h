#pragma once

#include "kyb_global.h"

#include <QString>
#include <QtCore/qcontainerfwd.h>
#include <vector>

namespace Kyb
{
class ZippedTarWriter;

// Packs what a support engineer needs into an archive: recent logs and
// dumps, the installation log, the user's and the profile's configuration,
// settings and environment (secrets redacted), display and OpenGL
// descriptions and the graphics benchmark result.
class KYB_EXPORT SysInfo
{
public:
  // A file to archive and its name in the archive.
  struct Entry
  {
    QString path;
    QString name;
    bool operator==(const Entry&) const = default;
  };

  SysInfo() = delete;

  // Adds every entry; an entry that cannot be added is left out and the
  // others still go in. Collecting never deletes anything but its own
  // generated files.
  static void collectSystemInfo(ZippedTarWriter& writer, const QString& prefix);
  // The entries collectSystemInfo adds, for showing the user what is sent.
  // The descriptions it generates in the temporary directory are listed in
  // `generated`; the caller deletes them after use.
  static std::vector<Entry> listSystemInfo(const QString& prefix, QStringList* generated);
  // There is no system-information tool on this platform: always false.
  static bool getMsInfoCmdLine(const QString& outputFile, std::vector<QString>& arguments);

  // A settings or environment value as it may leave the machine: values of
  // names that suggest secrets and the user part of URLs are replaced.
  static QString redactValue(const QString& name, const QString& value);

private:
  static void addLogs(std::vector<Entry>& entries, const QString& prefix);
  static void addConfigDir(std::vector<Entry>& entries, const QString& directory, const QString& prefix);
  static bool saveRegistryInfo(const QString& file);
  static bool saveDisplayDevicesInfo(const QString& file);
  static bool saveOpenGLInfo(const QString& file);
};

} // namespace Kyb
