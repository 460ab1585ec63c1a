#include "kyb_file_info.h"

#include "kyb_error.h"
#include "kyb_os.h"

#include <fstream>
#include <sys/stat.h>

namespace Kyb
{
FileInfo::FileInfo()
{
  setCaching(false);
}

FileInfo::FileInfo(const QString& path) : QFileInfo(path)
{
  setCaching(false);
}

FileInfo::FileInfo(const QFileDevice& file) : QFileInfo(file)
{
  setCaching(false);
}

FileInfo::FileInfo(const QDir& directory, const QString& name) : QFileInfo(directory, name)
{
  setCaching(false);
}

FileInfo::FileInfo(const QFileInfo& info) : QFileInfo(info)
{
  setCaching(false);
}

FileInfo::FileInfo(const FileInfo& other) = default;

FileInfo& FileInfo::operator=(const FileInfo& other) = default;

bool FileInfo::isWritableFile() const
{
  return exists() && isFile() && QFileInfo::isWritable();
}

bool FileInfo::isWritableDir() const
{
  return exists() && isDir();
}

bool FileInfo::isReadableFile() const
{
  return exists() && isFile() && isReadable();
}

bool FileInfo::isReadableDir() const
{
  return exists() && isDir() && isReadable();
}

bool FileInfo::isOpenableFile() const
{
  if (!isReadableFile())
    return false;
  std::ifstream stream;
  OS::openStdStream(stream, filePath(), OS::READ_BINARY);
  return stream.is_open() && stream.good();
}

bool FileInfo::isOpenableDir() const
{
  struct ::stat status;
  return isReadableDir() && OS::stat(absoluteFilePath(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool FileInfo::isExecutableFile() const
{
  return exists() && isFile() && isExecutable();
}

bool FileInfo::isWritable() const
{
  KYB_PROG_ERROR("not allowed");
}

} // namespace Kyb
