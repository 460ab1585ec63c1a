#include "kyb_filename.h"

#include "kyb_time.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using Kyb::Filename::Name;
using Kyb::Filename::NameWithNumber;

TEST(FilenameName, ParsesDirectoryBaseNameAndExtension)
{
  struct Case
  {
    const char* text;
    const char* directory;
    const char* baseName;
    const char* extension;
    const char* fullName;
  };
  const Case cases[] = {
      {"C:\\data\\scan0007.tif", "C:/data", "scan0007", ".tif", "C:/data/scan0007.tif"},
      {"archive.tar.gz", ".", "archive.tar", ".gz", "./archive.tar.gz"},
      {"name.", ".", "name.", "", "./name."},
      {".profile", ".", "", ".profile", "./.profile"},
      {"C:file.txt", "C:", "file", ".txt", "C:/file.txt"},
      {"file.txt", ".", "file", ".txt", "./file.txt"},
      {"/x.txt", "", "x", ".txt", "/x.txt"},
      {"/home/me/dir.d/noext", "/home/me/dir.d", "noext", "", "/home/me/dir.d/noext"},
      {"a/b\\c.d", "a/b", "c", ".d", "a/b/c.d"},
      {"", ".", "", "", "./"},
  };
  for (const Case& c : cases)
  {
    const Name name{QString::fromUtf8(c.text)};
    EXPECT_EQ(name.getDirectory(), QString::fromUtf8(c.directory)) << c.text;
    EXPECT_EQ(name.getBaseName(), QString::fromUtf8(c.baseName)) << c.text;
    EXPECT_EQ(name.getExtension(), QString::fromUtf8(c.extension)) << c.text;
    EXPECT_EQ(name.getFullName(), QString::fromUtf8(c.fullName)) << c.text;
  }
}

TEST(FilenameName, SetDirectoryDropsOneTrailingSeparator)
{
  Name name;
  EXPECT_EQ(name.getFullName(), QStringLiteral("/"));
  name.setDirectory(QStringLiteral("C:\\data\\"));
  EXPECT_EQ(name.getDirectory(), QStringLiteral("C:/data"));
  name.setDirectory(QStringLiteral("a//"));
  EXPECT_EQ(name.getDirectory(), QStringLiteral("a/"));
  name.setDirectory(QStringLiteral("/"));
  EXPECT_EQ(name.getDirectory(), QString());
}

TEST(FilenameName, SetFileNameKeepsTheDirectory)
{
  Name name(QStringLiteral("/data/old.txt"));
  name.setFileName(QStringLiteral("new.tar.gz"));
  EXPECT_EQ(name.getFullName(), QStringLiteral("/data/new.tar.gz"));
  EXPECT_EQ(name.getExtension(), QStringLiteral(".gz"));
  name.setFullName(QStringLiteral("other"));
  EXPECT_EQ(name.getFullName(), QStringLiteral("./other"));
}

TEST(FilenameName, AbsoluteDirectoryResolvesDotSteps)
{
  struct Case
  {
    const char* directory;
    QString expected;
  };
  const Case cases[] = {
      {"C:/a/./b/../c", QStringLiteral("C:/a/c")},
      {"/a/b/.", QStringLiteral("/a/b")},
      {"/a/./././b", QStringLiteral("/a/b")},
      {"/a/b/../../c", QStringLiteral("/c")},
      {"/a/b/..", QStringLiteral("/a")},
      {"/a/.cfg/..x/...", QStringLiteral("/a/.cfg/..x/...")},
      {"sub/./x/../y", QDir::currentPath() + QStringLiteral("/sub/y")},
      {".", QDir::currentPath()},
  };
  for (const Case& c : cases)
  {
    Name name;
    name.setDirectory(QString::fromUtf8(c.directory));
    EXPECT_EQ(name.getAbsoluteDirectory(), c.expected) << c.directory;
  }
  Name empty(QStringLiteral("/top.txt"));
  EXPECT_EQ(empty.getAbsoluteDirectory(), QString());
}

TEST(FilenameName, StripElementNameAndPath)
{
  EXPECT_EQ(Name::stripElementName(QStringLiteral("/a/b/f.txt")), QStringLiteral("f.txt"));
  EXPECT_EQ(Name::stripElementName(QStringLiteral("C:\\x\\f.txt")), QStringLiteral("f.txt"));
  EXPECT_EQ(Name::stripElementName(QStringLiteral("Plane 1")), QStringLiteral("Plane 1"));
  EXPECT_EQ(Name::stripElementName(QStringLiteral("a/b")), QStringLiteral("a/b"));
  EXPECT_EQ(Name::stripElementName(QStringLiteral("/")), QStringLiteral("/"));

  EXPECT_EQ(Name::stripElementPath(QStringLiteral("//server/share/f.txt")), QStringLiteral("\\\\server\\share"));
  EXPECT_EQ(Name::stripElementPath(QStringLiteral("C:/x/f.txt")), QStringLiteral("C:\\x"));
  EXPECT_EQ(Name::stripElementPath(QStringLiteral("/a/b")), QStringLiteral("/a"));
  EXPECT_EQ(Name::stripElementPath(QStringLiteral("name")), QStringLiteral("."));
  EXPECT_EQ(Name::stripElementPath(QString()), QStringLiteral("."));
}

TEST(FilenameName, ExistsAndCreationTime)
{
  QTemporaryDir directory;
  ASSERT_TRUE(directory.isValid());
  const QString path = directory.filePath(QStringLiteral("made.txt"));
  const Name name(path);
  Kyb::Time untouched(1, 2);
  EXPECT_FALSE(name.exists());
  EXPECT_FALSE(name.getCreationTime(&untouched));
  EXPECT_EQ(untouched, Kyb::Time(1, 2));

  const qint64 before = QDateTime::currentSecsSinceEpoch();
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  EXPECT_TRUE(name.exists());
  EXPECT_TRUE(name.getCreationTime(nullptr));
  Kyb::Time created;
  ASSERT_TRUE(name.getCreationTime(&created));
  EXPECT_EQ(created.getUSec(), 0u);
  EXPECT_LE(std::abs(qint64(created.getSec()) - before), 5);
}

TEST(FilenameNameWithNumber, SplitsTheRunningNumber)
{
  NameWithNumber name(QStringLiteral("C:\\data\\scan0007.tif"), -1);
  EXPECT_TRUE(name.isFilenameCorrect());
  EXPECT_EQ(name.getBaseNameNoNumber(), QStringLiteral("scan"));
  EXPECT_EQ(name.getNumber(), 7u);
  EXPECT_EQ(name.getFirstNumber(), 7u);
  EXPECT_EQ(name.getDigits(), 4);
  EXPECT_EQ(name.getBaseName(), QStringLiteral("scan0007"));

  name.incrementNumber(1);
  EXPECT_EQ(name.getFileName(), QStringLiteral("scan0008.tif"));
  // The full name goes through the virtual base name, also when seen as a plain Name.
  const Name& plain = name;
  EXPECT_EQ(plain.getFullName(), QStringLiteral("C:/data/scan0008.tif"));
  name.setNumber(12345);
  EXPECT_EQ(name.getFileName(), QStringLiteral("scan12345.tif"));
  name.resetNumber();
  EXPECT_EQ(name.getFileName(), QStringLiteral("scan0007.tif"));
}

TEST(FilenameNameWithNumber, GivenWidthAndWidthOfTheFirstParse)
{
  struct Case
  {
    const char* text;
    int digits;
    const char* fileName;
  };
  const Case cases[] = {
      {"img0042.png", 1, "img42.png"}, {"img0042.png", 0, "img42.png"}, {"img42.png", 6, "img000042.png"},
      {"7.raw", -1, "7.raw"},          {"007.raw", -1, "007.raw"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(NameWithNumber(QString::fromUtf8(c.text), c.digits).getFileName(), QString::fromUtf8(c.fileName))
        << c.text << " " << c.digits;

  NameWithNumber name(QStringLiteral("a0001.tif"), -1);
  name.setFullName(QStringLiteral("b12.tif"));
  EXPECT_EQ(name.getDigits(), 4);
  EXPECT_EQ(name.getFileName(), QStringLiteral("b0012.tif"));
}

TEST(FilenameNameWithNumber, NameWithoutNumberIsNotCorrect)
{
  NameWithNumber name(QStringLiteral("scan0003.tif"), -1);
  name.setFullName(QStringLiteral("/d/scan.tif"));
  EXPECT_FALSE(name.isFilenameCorrect());
  EXPECT_EQ(name.getBaseNameNoNumber(), QString());
  EXPECT_EQ(name.getNumber(), 0u);
  EXPECT_EQ(name.getFirstNumber(), 3u);
  EXPECT_EQ(name.getDigits(), 4);
}

TEST(FilenameNameWithNumber, NumberArithmetic)
{
  NameWithNumber name(QStringLiteral("s3"), -1);
  name.decrementNumber(5);
  EXPECT_EQ(name.getNumber(), 0u);
  name.setNumber(10);
  name.decrementNumber(10);
  EXPECT_EQ(name.getNumber(), 0u);
  name.setNumber(4294967295u);
  name.incrementNumber(2);
  EXPECT_EQ(name.getNumber(), 1u);

  NameWithNumber huge(QStringLiteral("s99999999999.tif"), -1);
  EXPECT_TRUE(huge.isFilenameCorrect());
  EXPECT_EQ(huge.getNumber(), 0u);
  EXPECT_EQ(huge.getDigits(), 11);
}

TEST(FilenameNameWithNumber, CopiesAreIndependent)
{
  NameWithNumber original(QStringLiteral("f01.x"), -1);
  NameWithNumber copy = original;
  copy.incrementNumber(5);
  copy.setBaseNameNoNumber(QStringLiteral("g"));
  EXPECT_EQ(original.getFileName(), QStringLiteral("f01.x"));
  EXPECT_EQ(copy.getFileName(), QStringLiteral("g06.x"));
}
