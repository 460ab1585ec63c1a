#include "kyb_zipped_tar.h"

#include "kyb_error.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

namespace
{
using Bytes = Kyb::StructVector<unsigned char>;

class ZippedTar : public testing::Test
{
protected:
  QString write(const QString& relative, const std::string& content)
  {
    const QString path = m_dir.filePath(relative);
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content.data(), qint64(content.size()));
    return path;
  }

  static std::string inflated(const Bytes& archive)
  {
    Bytes tar;
    Kyb::Decompress decompress(Kyb::Decompress::GZIP, archive);
    EXPECT_TRUE(decompress.read(&tar));
    return std::string(tar.begin(), tar.end());
  }

  static Bytes gzipped(const std::string& tar)
  {
    Bytes out;
    Kyb::Compress compress(Kyb::Compress::GZIP, &out);
    compress.write(tar.data(), unsigned(tar.size()));
    compress.flush();
    return out;
  }

  static std::vector<std::pair<QString, std::string>> files(const Kyb::ZippedTarReader& reader)
  {
    std::vector<std::pair<QString, std::string>> result;
    for (unsigned i = 0; i < reader.size(); ++i)
    {
      QString name;
      std::vector<unsigned char> data;
      reader.getFile(i, &name, &data);
      result.emplace_back(name, std::string(data.begin(), data.end()));
    }
    return result;
  }

  QTemporaryDir m_dir;
};

using Files = std::vector<std::pair<QString, std::string>>;
} // namespace

TEST_F(ZippedTar, EmptyArchiveIsTwoZeroBlocks)
{
  Bytes archive;
  Kyb::ZippedTarWriter writer(&archive);
  writer.addEof();
  writer.flush();
  EXPECT_EQ(inflated(archive), std::string(1024, '\0'));
  const Kyb::ZippedTarReader reader(archive);
  EXPECT_TRUE(reader.isValid());
  EXPECT_EQ(reader.size(), 0u);
}

TEST_F(ZippedTar, HeaderLayoutAndDataBlocks)
{
  const QString path = write(QStringLiteral("a.txt"), std::string(1000, 'x'));
  struct ::stat status;
  ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0);
  Bytes archive;
  Kyb::ZippedTarWriter writer(&archive);
  writer.addFile(path, QStringLiteral("dir/a.txt"));
  writer.addEof();
  writer.flush();
  EXPECT_EQ(writer.getFileCount(), 1u);

  const std::string tar = inflated(archive);
  ASSERT_EQ(tar.size(), 512u + 1024u + 1024u);
  EXPECT_EQ(tar.substr(0, 100), "dir/a.txt" + std::string(91, '\0'));
  EXPECT_EQ(tar.substr(100, 24), std::string("0000644\0"
                                             "0000000\0"
                                             "0000000\0",
                                             24));
  EXPECT_EQ(tar.substr(124, 12), std::string("00000001750\0", 12));
  char time[12];
  snprintf(time, sizeof(time), "%011o", unsigned(status.st_mtime));
  EXPECT_EQ(tar.substr(136, 12), std::string(time, 12));
  EXPECT_EQ(tar[154], '\0');
  EXPECT_EQ(tar[155], ' ');
  EXPECT_EQ(tar[156], '0');
  EXPECT_EQ(tar.substr(157, 355), std::string(355, '\0'));
  int sum = 256;
  for (int i = 0; i < 512; ++i)
    if (i < 148 || i >= 156)
      sum += int8_t(tar[i]);
  EXPECT_EQ(std::stoi(tar.substr(148, 6), nullptr, 8), sum);
  EXPECT_EQ(tar.substr(512, 1000), std::string(1000, 'x'));
  EXPECT_EQ(tar.substr(1512), std::string(24 + 1024, '\0'));
}

TEST_F(ZippedTar, DataBlocksPerFileSize)
{
  struct Case
  {
    size_t size;
    size_t blocks;
  };
  for (const Case c : {Case{0, 0}, Case{512, 1}, Case{513, 2}})
  {
    Bytes archive;
    Kyb::ZippedTarWriter writer(&archive);
    writer.addFile(write(QStringLiteral("f"), std::string(c.size, 'y')), QStringLiteral("f"));
    writer.addEof();
    writer.flush();
    const std::string tar = inflated(archive);
    EXPECT_EQ(tar.size(), 512 * (1 + c.blocks + 2)) << c.size;
    EXPECT_EQ(tar.substr(512, c.size), std::string(c.size, 'y'));
    EXPECT_EQ(tar.substr(512 + c.size), std::string(tar.size() - 512 - c.size, '\0'));
  }
}

TEST_F(ZippedTar, RoundTripKeepsNamesAndContentsInOrder)
{
  std::string binary;
  for (int i = 0; i < 200000; ++i)
    binary += char(i * 7919 % 251);
  const QString umlauts = QStringLiteral("Maße/Prüfung µm.log");
  Bytes archive;
  {
    Kyb::ZippedTarWriter writer(&archive);
    writer.addFile(write(QStringLiteral("1"), "first"), QStringLiteral("one"));
    writer.addFile(write(QStringLiteral("2"), binary), umlauts);
    writer.addFile(write(QStringLiteral("3"), ""), QStringLiteral("empty"));
    writer.addEof();
  } // the destructor finishes the archive
  const Kyb::ZippedTarReader reader(archive);
  EXPECT_TRUE(reader.isValid());
  EXPECT_EQ(files(reader), (Files{{QStringLiteral("one"), "first"}, {umlauts, binary}, {QStringLiteral("empty"), ""}}));
  const Kyb::ZippedTarReader copy = reader;
  EXPECT_EQ(files(copy), files(reader));
}

TEST_F(ZippedTar, NameLengthLimitCountsUtf8Bytes)
{
  const QString path = write(QStringLiteral("n"), "data");
  const QString longest = QString(97, QLatin1Char('a')) + QStringLiteral("é"); // 99 bytes
  const QString tooLong = longest + QLatin1Char('b');
  Bytes archive;
  Kyb::ZippedTarWriter writer(&archive);
  writer.addFile(path, longest);
  try
  {
    writer.addFile(path, tooLong);
    FAIL() << "no exception";
  }
  catch (const Kyb::Exception& e)
  {
    EXPECT_EQ(e.getText(), path);
  }
  writer.addEof();
  writer.flush();
  EXPECT_EQ(writer.getFileCount(), 1u);
  const Kyb::ZippedTarReader reader(archive);
  EXPECT_TRUE(reader.isValid());
  EXPECT_EQ(files(reader), (Files{{longest, "data"}}));
}

// Long names of many non-ASCII bytes give a negative signed sum, which six
// octal digits cannot hold; such a header carries the unsigned sum.
TEST_F(ZippedTar, NonAsciiNamesOfAnyLengthReadBack)
{
  const QString path = write(QStringLiteral("n"), "x");
  const QString shortName = QStringLiteral("Größe");
  const QString cjkName = QString(33, QChar(0x6E2C)); // 99 UTF-8 bytes of 0xE6 0xB8 0xAC
  Bytes archive;
  Kyb::ZippedTarWriter writer(&archive);
  writer.addFile(path, shortName);
  writer.addFile(path, cjkName);
  writer.addEof();
  writer.flush();

  const std::string tar = inflated(archive);
  int signedSum = 256;
  for (int i = 0; i < 512; ++i)
    if (i < 148 || i >= 156)
      signedSum += int8_t(tar[i]);
  EXPECT_EQ(std::stoi(tar.substr(148, 6), nullptr, 8), signedSum); // not the unsigned sum

  const Kyb::ZippedTarReader reader(archive);
  EXPECT_TRUE(reader.isValid());
  EXPECT_EQ(files(reader), (Files{{shortName, "x"}, {cjkName, "x"}}));
}

TEST_F(ZippedTar, DamageEndsReadingButKeepsEarlierFiles)
{
  Bytes archive;
  {
    Kyb::ZippedTarWriter writer(&archive);
    writer.addFile(write(QStringLiteral("a"), "alpha"), QStringLiteral("a"));
    writer.addFile(write(QStringLiteral("b"), "beta"), QStringLiteral("b"));
    writer.addEof();
  }
  const std::string tar = inflated(archive);

  const Kyb::ZippedTarReader noEnd(gzipped(tar.substr(0, 2048)));
  EXPECT_FALSE(noEnd.isValid());
  EXPECT_EQ(noEnd.size(), 2u);

  std::string renamed = tar;
  renamed[1024] = 'c'; // second entry's name; checksum now wrong
  const Kyb::ZippedTarReader damaged(gzipped(renamed));
  EXPECT_FALSE(damaged.isValid());
  EXPECT_EQ(files(damaged), (Files{{QStringLiteral("a"), "alpha"}}));

  std::string bigSize = tar;
  bigSize.replace(124, 11, "77777777777"); // data beyond the end; checksum fixed below
  int sum = 256;
  for (int i = 0; i < 512; ++i)
    if (i < 148 || i >= 156)
      sum += int8_t(bigSize[i]);
  char digits[8];
  snprintf(digits, sizeof(digits), "%06o", unsigned(sum));
  bigSize.replace(148, 6, digits);
  const Kyb::ZippedTarReader oversized(gzipped(bigSize));
  EXPECT_FALSE(oversized.isValid());
  EXPECT_EQ(oversized.size(), 0u);

  Bytes truncated = archive;
  truncated.resize(truncated.size() - 10);
  EXPECT_FALSE(Kyb::ZippedTarReader(truncated).isValid());
  const Bytes foreign(100, 'z');
  EXPECT_FALSE(Kyb::ZippedTarReader(foreign).isValid());
}

TEST_F(ZippedTar, NonRegularEntriesAreSkippedWithTheirData)
{
  Bytes archive;
  {
    Kyb::ZippedTarWriter writer(&archive);
    writer.addFile(write(QStringLiteral("d"), std::string(600, 'd')), QStringLiteral("dir"));
    writer.addFile(write(QStringLiteral("f"), "file"), QStringLiteral("dir/file"));
    writer.addEof();
  }
  std::string tar = inflated(archive);
  tar[156] = '5'; // first entry becomes a directory: type counts as 0 - 5 in both sums
  const int stored = std::stoi(tar.substr(148, 6), nullptr, 8);
  char digits[8];
  snprintf(digits, sizeof(digits), "%06o", unsigned(stored + 5));
  tar.replace(148, 6, digits);
  const Kyb::ZippedTarReader reader(gzipped(tar));
  EXPECT_TRUE(reader.isValid());
  EXPECT_EQ(files(reader), (Files{{QStringLiteral("dir/file"), "file"}}));
}

TEST_F(ZippedTar, InflatedSizeIsCapped)
{
  Bytes archive;
  {
    Kyb::ZippedTarWriter writer(&archive);
    writer.addFile(write(QStringLiteral("zeros"), std::string(3 << 20, '\0')), QStringLiteral("zeros"));
    writer.addEof();
  }
  EXPECT_LT(archive.size(), 20000u);
  const Kyb::ZippedTarReader capped(archive, 1 << 20);
  EXPECT_FALSE(capped.isValid());
  EXPECT_EQ(capped.size(), 0u);
  EXPECT_TRUE(Kyb::ZippedTarReader(archive).isValid());
}

TEST_F(ZippedTar, AddDirectoryRecursionAndLinks)
{
  write(QStringLiteral("tree/top.txt"), "top");
  write(QStringLiteral("tree/sub/deep.txt"), "deep");
  write(QStringLiteral("outside/secret.txt"), "secret");
  ASSERT_EQ(::symlink(QFile::encodeName(m_dir.filePath(QStringLiteral("outside"))).constData(),
                      QFile::encodeName(m_dir.filePath(QStringLiteral("tree/link"))).constData()),
            0);
  auto namesOf = [&](bool recursive) {
    Bytes archive;
    {
      Kyb::ZippedTarWriter writer(&archive);
      writer.addDirectory(m_dir.filePath(QStringLiteral("tree")), recursive, QStringLiteral("T"));
      writer.addEof();
    }
    QStringList names;
    for (const auto& file : files(Kyb::ZippedTarReader(archive)))
      names << file.first;
    names.sort();
    return names;
  };
  EXPECT_EQ(namesOf(false), QStringList{QStringLiteral("T/top.txt")});
  EXPECT_EQ(namesOf(true), (QStringList{QStringLiteral("T/sub/deep.txt"), QStringLiteral("T/top.txt")}));

  Bytes archive;
  Kyb::ZippedTarWriter writer(&archive);
  writer.addDirectory(m_dir.filePath(QStringLiteral("missing")), true, QStringLiteral("M"));
  EXPECT_EQ(writer.getFileCount(), 0u);
}

TEST_F(ZippedTar, WriterFailures)
{
  Bytes archive;
  Kyb::ZippedTarWriter writer(&archive);
  const QString missing = m_dir.filePath(QStringLiteral("missing"));
  try
  {
    writer.addFile(missing, QStringLiteral("m"));
    FAIL() << "no exception";
  }
  catch (const Kyb::Exception& e)
  {
    EXPECT_EQ(e.getText(), missing);
  }
  EXPECT_THROW(writer.addFile(m_dir.path(), QStringLiteral("dir")), Kyb::Exception); // a directory cannot be read
  writer.addEof();
  writer.flush();
  EXPECT_THROW(writer.addFile(write(QStringLiteral("late"), "x"), QStringLiteral("late")), Kyb::Exception);
}

TEST_F(ZippedTar, EntryNamesSafeToUnpack)
{
  struct Case
  {
    const char* name;
    bool safe;
  };
  const Case cases[] = {
      {"a/b.txt", true},      {"..a/b..", true},    {"a/./b", true}, {"", false},
      {"../x", false},        {"a/../../x", false}, {"a/..", false}, {"/etc/passwd", false},
      {"\\server\\x", false}, {"C:/x", false},      {"c:x", false},  {"a\\..\\x", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Kyb::ZippedTarReader::isSafeEntryName(QString::fromUtf8(c.name)), c.safe) << c.name;
}

TEST(ZippedTarReaderDeathTest, IndexOutOfRange)
{
  Bytes archive;
  {
    Kyb::ZippedTarWriter writer(&archive);
    writer.addEof();
  }
  const Kyb::ZippedTarReader reader(archive);
  QString name;
  std::vector<unsigned char> data;
  EXPECT_DEATH(reader.getFile(0, &name, &data), "Internal program error: Invalid file index");
}
