#pragma once

// Little-endian classic TIFF files assembled byte by byte, for the directory
// layouts that libtiff does not write (camera raw files, tags libtiff drops,
// hostile sizes).

#include <QFile>
#include <QString>
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace KybTest
{
enum TiffType : std::uint16_t
{
  TIFF_ASCII = 2,
  TIFF_SHORT = 3,
  TIFF_LONG = 4
};

struct TiffEntry
{
  std::uint16_t tag;
  TiffType type;
  std::vector<std::uint32_t> values; // SHORT or LONG values
  std::string text;                  // ASCII value, without its terminating zero
};

inline TiffEntry shortEntry(std::uint16_t tag, std::vector<std::uint32_t> values)
{
  return {tag, TIFF_SHORT, std::move(values), {}};
}
inline TiffEntry longEntry(std::uint16_t tag, std::vector<std::uint32_t> values)
{
  return {tag, TIFF_LONG, std::move(values), {}};
}
inline TiffEntry textEntry(std::uint16_t tag, std::string text)
{
  return {tag, TIFF_ASCII, {}, std::move(text)};
}

// A one-strip 8-bit grey image of width × height: the tags every directory needs.
inline std::vector<TiffEntry> stripImageEntries(std::uint32_t width, std::uint32_t height, std::uint32_t stripOffset,
                                                std::uint32_t stripBytes)
{
  return {longEntry(256, {width}),  longEntry(257, {height}),      shortEntry(258, {8}),
          shortEntry(262, {1}),     longEntry(273, {stripOffset}), shortEntry(277, {1}),
          longEntry(278, {height}), longEntry(279, {stripBytes})};
}

class TiffFileBuilder
{
public:
  TiffFileBuilder() : m_bytes{'I', 'I', 42, 0, 0, 0, 0, 0} {}

  // Appends data at the next even offset; returns that offset.
  std::uint32_t append(const std::vector<std::uint8_t>& data)
  {
    if (m_bytes.size() % 2)
      m_bytes.push_back(0);
    const auto offset = static_cast<std::uint32_t>(m_bytes.size());
    m_bytes.insert(m_bytes.end(), data.begin(), data.end());
    return offset;
  }

  std::uint32_t append(const std::string& text) { return append(std::vector<std::uint8_t>(text.begin(), text.end())); }

  // Writes data at a fixed offset beyond the current end, padding with zeros.
  void placeAt(std::uint32_t offset, const std::vector<std::uint8_t>& data)
  {
    if (m_bytes.size() < offset + data.size())
      m_bytes.resize(offset + data.size(), 0);
    std::copy(data.begin(), data.end(), m_bytes.begin() + offset);
  }

  // Appends a directory (at `at` when given, else at the end) with its
  // out-of-line values after it; returns its offset.
  std::uint32_t appendIfd(std::vector<TiffEntry> entries, std::uint32_t at = 0)
  {
    std::sort(entries.begin(), entries.end(), [](const TiffEntry& a, const TiffEntry& b) { return a.tag < b.tag; });
    if (at == 0)
      at = append(std::vector<std::uint8_t>{});
    std::vector<std::uint8_t> ifd;
    put16(ifd, static_cast<std::uint16_t>(entries.size()));
    std::vector<std::uint8_t> outside;
    const std::uint32_t outsideStart = at + 2 + 12 * static_cast<std::uint32_t>(entries.size()) + 4;
    for (const TiffEntry& entry : entries)
    {
      const std::vector<std::uint8_t> value = encode(entry);
      put16(ifd, entry.tag);
      put16(ifd, entry.type);
      put32(ifd, entry.type == TIFF_ASCII ? static_cast<std::uint32_t>(value.size())
                                          : static_cast<std::uint32_t>(entry.values.size()));
      if (value.size() <= 4)
      {
        ifd.insert(ifd.end(), value.begin(), value.end());
        ifd.resize(ifd.size() + 4 - value.size(), 0);
      }
      else
      {
        if (outside.size() % 2)
          outside.push_back(0);
        put32(ifd, outsideStart + static_cast<std::uint32_t>(outside.size()));
        outside.insert(outside.end(), value.begin(), value.end());
      }
    }
    put32(ifd, 0); // no next directory
    ifd.insert(ifd.end(), outside.begin(), outside.end());
    placeAt(at, ifd);
    return at;
  }

  void setFirstIfd(std::uint32_t offset)
  {
    std::vector<std::uint8_t> word;
    put32(word, offset);
    std::copy(word.begin(), word.end(), m_bytes.begin() + 4);
  }

  const std::vector<std::uint8_t>& bytes() const { return m_bytes; }

  bool save(const QString& path) const
  {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) &&
           file.write(reinterpret_cast<const char*>(m_bytes.data()), qint64(m_bytes.size())) == qint64(m_bytes.size());
  }

private:
  static void put16(std::vector<std::uint8_t>& out, std::uint16_t v)
  {
    out.push_back(std::uint8_t(v & 0xFF));
    out.push_back(std::uint8_t(v >> 8));
  }
  static void put32(std::vector<std::uint8_t>& out, std::uint32_t v)
  {
    put16(out, std::uint16_t(v & 0xFFFF));
    put16(out, std::uint16_t(v >> 16));
  }
  static std::vector<std::uint8_t> encode(const TiffEntry& entry)
  {
    std::vector<std::uint8_t> out;
    if (entry.type == TIFF_ASCII)
    {
      out.assign(entry.text.begin(), entry.text.end());
      out.push_back(0);
    }
    for (std::uint32_t v : entry.values)
      entry.type == TIFF_SHORT ? put16(out, std::uint16_t(v)) : put32(out, v);
    return out;
  }

  std::vector<std::uint8_t> m_bytes;
};
} // namespace KybTest
