#pragma once

#include "kyb_global.h"

#include <QFileInfo>

namespace Kyb
{
// The toolkit's file information with the combined checks made before a file
// is read or written. Every answer is for the path as it is now (no caching).
class KYB_EXPORT FileInfo : public QFileInfo
{
public:
  FileInfo();
  explicit FileInfo(const QString& path);
  explicit FileInfo(const QFileDevice& file);
  FileInfo(const QDir& directory, const QString& name);
  FileInfo(const QFileInfo& info);
  FileInfo(const FileInfo& other);
  FileInfo& operator=(const FileInfo& other);

  bool isWritableFile() const;
  // No permission test: a write-protected directory counts.
  bool isWritableDir() const;
  bool isReadableFile() const;
  bool isReadableDir() const;
  // Readable and really opened for reading (and closed again).
  bool isOpenableFile() const;
  bool isOpenableDir() const;
  bool isExecutableFile() const;
  bool isReadable() const { return QFileInfo::isReadable(); }

private:
  // The toolkit's writable test alone says too little; use isWritableFile/Dir.
  bool isWritable() const;
};

} // namespace Kyb
