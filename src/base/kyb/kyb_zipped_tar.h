#pragma once

#include "kyb_compress.h"
#include "kyb_global.h"
#include "kyb_struct_vector.h"

#include <QString>

#include <cstdint>
#include <iosfwd>
#include <vector>

namespace Kyb
{
// Packs files into a gzip-compressed tar archive (classic 512-byte headers,
// names of at most 99 UTF-8 bytes) in the caller's vector. Call addFile and
// addDirectory, then addEof, then flush. The destructor finishes the archive
// as well but cannot report errors.
class KYB_EXPORT ZippedTarWriter
{
public:
  // Empties out; it must outlive the writer.
  explicit ZippedTarWriter(StructVector<unsigned char>* out);
  ZippedTarWriter(const ZippedTarWriter&) = delete;
  ZippedTarWriter& operator=(const ZippedTarWriter&) = delete;

  // Throws Kyb::Exception with the path as its text when the file cannot be
  // examined, opened or read, when its size does not fit 32 bits, or when the
  // name is longer than 99 UTF-8 bytes.
  void addFile(const QString& path, const QString& nameInArchive);
  // Adds the readable files of a directory as nameInArchive + "/" + entry,
  // and with recursive its subdirectories; symbolic links to directories are
  // never followed. A failing addFile ends it with its exception.
  void addDirectory(const QString& directory, bool recursive, const QString& nameInArchive);
  // Appends the two zero blocks that end the archive.
  void addEof();
  // Finishes the gzip stream; see Compress::flush for its errors.
  void flush() { m_compress.flush(); }
  unsigned getFileCount() const { return m_fileCount; }

private:
  bool addStream(std::istream& in, const QByteArray& name, uint32_t size, uint32_t modificationTime);

  Compress m_compress;
  unsigned m_fileCount = 0;
};

// Reads all regular files of a gzip-compressed tar archive into memory.
// Bad input never throws: a damaged, truncated, foreign or too large archive
// is not valid, and the files read before the damage stay available.
class KYB_EXPORT ZippedTarReader
{
public:
  static constexpr uint32_t DEFAULT_MAX_INFLATED_SIZE = 1u << 30;

  // Archives that inflate to more than maxInflatedSize bytes are refused.
  explicit ZippedTarReader(const StructVector<unsigned char>& archive,
                           uint32_t maxInflatedSize = DEFAULT_MAX_INFLATED_SIZE);

  // True when the archive was read up to its end marker.
  bool isValid() const { return m_valid; }
  unsigned size() const { return unsigned(m_names.size()); }
  // An index at or above size() is a program error.
  void getFile(unsigned index, QString* name, std::vector<unsigned char>* data) const;

  // Whether a file may be written under this entry name below a target
  // directory: no ".." component, no leading separator, no drive prefix.
  // Code that unpacks archives into directories checks every name with it.
  static bool isSafeEntryName(const QString& name);

private:
  void parse(const StructVector<unsigned char>& tar);

  bool m_valid = false;
  std::vector<QString> m_names;
  std::vector<std::vector<unsigned char>> m_contents;
};

} // namespace Kyb
