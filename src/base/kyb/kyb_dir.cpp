#include "kyb_dir.h"

#include "kyb_os.h"

#include <QStandardPaths>

namespace Kyb
{
namespace
{
QList<FileInfo> toFileInfos(const QFileInfoList& infos)
{
  QList<FileInfo> result;
  result.reserve(infos.size());
  for (const QFileInfo& info : infos)
    result.append(FileInfo(info));
  return result;
}
} // namespace

Dir::Dir(const QString& path) : QDir(path) {}

Dir::Dir(const QDir& directory) : QDir(directory) {}

Dir::Dir(const QString& path, const QString& nameFilter, SortFlags sort, Filters filters)
    : QDir(path, nameFilter, sort, filters)
{}

Dir::Dir(const Dir& other) = default;

Dir& Dir::operator=(const Dir& other) = default;

QList<FileInfo> Dir::entryInfoList(Filters filters, SortFlags sort) const
{
  return toFileInfos(QDir::entryInfoList(filters, sort));
}

QList<FileInfo> Dir::entryInfoList(const QStringList& nameFilters, Filters filters, SortFlags sort) const
{
  return toFileInfos(QDir::entryInfoList(nameFilters, filters, sort));
}

QString Dir::documentsPath()
{
  return OS::convertSeparatorsToUnix(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
}

QString Dir::desktopPath()
{
  return OS::convertSeparatorsToUnix(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
}

} // namespace Kyb
