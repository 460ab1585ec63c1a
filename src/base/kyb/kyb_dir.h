#pragma once

#include "kyb_file_info.h"

#include <QDir>
#include <QList>

namespace Kyb
{
// The toolkit's directory whose listings yield Kyb::FileInfo.
class KYB_EXPORT Dir : public QDir
{
public:
  Dir(const QString& path = QString());
  Dir(const QDir& directory);
  Dir(const QString& path, const QString& nameFilter, SortFlags sort = SortFlags(Name | IgnoreCase),
      Filters filters = AllEntries);
  Dir(const Dir& other);
  Dir& operator=(const Dir& other);

  QList<FileInfo> entryInfoList(Filters filters = NoFilter, SortFlags sort = NoSort) const;
  QList<FileInfo> entryInfoList(const QStringList& nameFilters, Filters filters = NoFilter,
                                SortFlags sort = NoSort) const;

  // The user's folders with '/' separators; empty when the desktop cannot tell.
  static QString documentsPath();
  static QString desktopPath();
};

} // namespace Kyb
