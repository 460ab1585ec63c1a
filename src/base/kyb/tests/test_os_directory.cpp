#include "kyb_os.h"
#include "os_kib.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <climits>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

using Kyb::OS;

namespace
{
class OSFiles : public ::testing::Test
{
protected:
  QString path(const QString& name) const { return m_dir.path() + "/" + name; }

  void write(const QString& name, const QByteArray& content) const
  {
    QFile file(path(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
  }

  QByteArray read(const QString& name) const
  {
    QFile file(path(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
  }

  ino_t inode(const QString& name) const
  {
    struct stat status;
    return OS::stat(path(name), &status) == 0 ? status.st_ino : 0;
  }

  QTemporaryDir m_dir;
};

TEST_F(OSFiles, openFileWritesTruncatesAndReadsBack)
{
  write("f", "old longer content");
  const int out = OS::openFile(path("f"), OS::WRITE_BINARY);
  ASSERT_GE(out, 0);
  ASSERT_EQ(::write(out, "new", 3), 3);
  OS::closeFile(out);

  const int in = OS::openFile(path("f"), OS::READ_BINARY);
  ASSERT_GE(in, 0);
  char buffer[32] = {};
  EXPECT_EQ(::read(in, buffer, sizeof buffer), 3);
  OS::closeFile(in);
  EXPECT_STREQ(buffer, "new");

  EXPECT_EQ(OS::openFile(path("missing"), OS::READ_BINARY), -1);
  EXPECT_EQ(OS::openFile(path("no/dir/f"), OS::WRITE_BINARY), -1);
}

TEST_F(OSFiles, openFileRefusesStreamModes)
{
  for (OS::OpenMode mode : {OS::READ_TEXT, OS::WRITE_TEXT, OS::APPEND_TEXT, OS::APPEND_BINARY})
    EXPECT_DEATH(OS::openFile(path("f"), mode), "Internal program error: not implemented, use QFile\nin function "
                                                "Kyb::OS::openFile\nin file os_directory")
        << mode;
}

TEST_F(OSFiles, openFileStreamUsesTheModeOfEachValue)
{
  struct Case
  {
    OS::OpenMode mode;
    const char* written;
    const char* expected;
  };
  for (const Case& c : {Case{OS::WRITE_TEXT, "x", "x"}, Case{OS::WRITE_BINARY, "y", "y"},
                        Case{OS::APPEND_TEXT, "x", "basex"}, Case{OS::APPEND_BINARY, "y", "basey"}})
  {
    write("f", "base");
    FILE* file = OS::openFileStream(path("f"), c.mode);
    ASSERT_NE(file, nullptr) << c.mode;
    std::fputs(c.written, file);
    std::fclose(file);
    EXPECT_EQ(read("f"), c.expected) << c.mode;
  }
  for (OS::OpenMode mode : {OS::READ_TEXT, OS::READ_BINARY})
  {
    FILE* file = OS::openFileStream(path("f"), mode);
    ASSERT_NE(file, nullptr);
    char buffer[16] = {};
    EXPECT_NE(std::fgets(buffer, sizeof buffer, file), nullptr);
    std::fclose(file);
    EXPECT_STREQ(buffer, "basey");
  }
  EXPECT_EQ(OS::openFileStream(path("missing"), OS::READ_TEXT), nullptr);
  EXPECT_EQ(OS::openFileStream(path("f"), static_cast<OS::OpenMode>(6)), nullptr);
}

TEST_F(OSFiles, openStdStreamOutputModes)
{
  struct Case
  {
    OS::OpenMode mode;
    const char* expected;
  };
  for (const Case& c : {Case{OS::WRITE_TEXT, "new"}, Case{OS::WRITE_BINARY, "new"}, Case{OS::APPEND_TEXT, "basenew"},
                        Case{OS::APPEND_BINARY, "basenew"}, Case{static_cast<OS::OpenMode>(17), "new"}})
  {
    write("f", "base");
    {
      std::ofstream stream;
      OS::openStdStream(stream, path("f"), c.mode);
      ASSERT_TRUE(stream.is_open()) << c.mode;
      stream << "new";
    }
    EXPECT_EQ(read("f"), c.expected) << c.mode;
  }
  std::ofstream failing;
  OS::openStdStream(failing, path("no/dir/f"), OS::WRITE_BINARY);
  EXPECT_TRUE(failing.fail());
}

TEST_F(OSFiles, openStdStreamInputModes)
{
  write("f", "12 ab");
  for (OS::OpenMode mode : {OS::READ_TEXT, OS::READ_BINARY, static_cast<OS::OpenMode>(-1)})
  {
    std::ifstream stream;
    OS::openStdStream(stream, path("f"), mode);
    int number = 0;
    stream >> number;
    EXPECT_EQ(number, 12) << mode;
  }
  std::ifstream missing;
  OS::openStdStream(missing, path("missing"), OS::READ_BINARY);
  EXPECT_TRUE(missing.fail());
}

TEST_F(OSFiles, openStdStreamRefusesTheWrongDirection)
{
  std::ofstream out;
  for (OS::OpenMode mode : {OS::READ_TEXT, OS::READ_BINARY})
    EXPECT_DEATH(OS::openStdStream(out, path("f"), mode),
                 "Internal program error: read on ofstream\nin function Kyb::OS::openStdStream\nin file os_directory");
  std::ifstream in;
  for (OS::OpenMode mode : {OS::WRITE_TEXT, OS::WRITE_BINARY, OS::APPEND_TEXT, OS::APPEND_BINARY})
    EXPECT_DEATH(OS::openStdStream(in, path("f"), mode), "Internal program error: write on ifstream");
}

TEST_F(OSFiles, statFollowsLinksLstatDoesNot)
{
  write("f", "12345");
  ASSERT_EQ(::symlink("f", path("link").toLocal8Bit().constData()), 0);
  struct stat status;
  ASSERT_EQ(OS::stat(path("link"), &status), 0);
  EXPECT_TRUE(S_ISREG(status.st_mode));
  EXPECT_EQ(status.st_size, 5);
  ASSERT_EQ(OS::lstat(path("link"), &status), 0);
  EXPECT_TRUE(S_ISLNK(status.st_mode));
  EXPECT_EQ(OS::stat(path("missing"), &status), -1);
  EXPECT_EQ(OS::lstat(path("missing"), &status), -1);
}

TEST_F(OSFiles, chmodUnlinkAndRename)
{
  write("a", "A");
  write("b", "B");
  EXPECT_TRUE(OS::chmod(path("a"), 0444));
  struct stat status;
  ASSERT_EQ(OS::stat(path("a"), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0444u);

  EXPECT_TRUE(OS::rename(path("a"), path("b")));
  EXPECT_EQ(read("b"), "A");
  EXPECT_FALSE(QFile::exists(path("a")));
  EXPECT_FALSE(OS::rename(path("a"), path("c")));

  EXPECT_TRUE(OS::unlink(path("b")));
  EXPECT_FALSE(OS::unlink(path("b")));
  EXPECT_FALSE(OS::chmod(path("b"), 0644));
}

TEST_F(OSFiles, copyFileOverwritesAndKeepsTheSource)
{
  write("source", QByteArray(200000, 'x'));
  write("target", "previous");
  EXPECT_TRUE(OS::copyFile(path("source"), path("target")));
  EXPECT_EQ(read("target"), QByteArray(200000, 'x'));
  EXPECT_NE(inode("source"), inode("target"));
}

TEST_F(OSFiles, copyFileFailuresLeaveFilesAlone)
{
  write("source", "keep me");
  EXPECT_FALSE(OS::copyFile(path("source"), path("source")));
  EXPECT_EQ(read("source"), "keep me");

  ASSERT_TRUE(OS::hardLink(path("source"), path("alias")));
  EXPECT_FALSE(OS::copyFile(path("alias"), path("source")));
  EXPECT_EQ(read("source"), "keep me");

  EXPECT_FALSE(OS::copyFile(path("missing"), path("target")));
  EXPECT_FALSE(QFile::exists(path("target")));
  EXPECT_FALSE(OS::copyFile(m_dir.path(), path("target")));
  EXPECT_FALSE(QFile::exists(path("target")));
}

TEST_F(OSFiles, hardLinkNamesTheSameFile)
{
  write("a", "A");
  EXPECT_TRUE(OS::hardLink(path("a"), path("b")));
  EXPECT_EQ(inode("a"), inode("b"));
  EXPECT_FALSE(OS::hardLink(path("a"), path("b")));
  EXPECT_FALSE(OS::hardLink(path("missing"), path("c")));
}

TEST_F(OSFiles, linkOrCopyLinksWritableSourcesAndCopiesReadOnlyOnes)
{
  write("writable", "W");
  write("readonly", "R");
  ASSERT_TRUE(OS::chmod(path("readonly"), 0444));
  write("target", "old");

  EXPECT_TRUE(OS::linkOrCopy(path("writable"), path("target")));
  EXPECT_EQ(inode("target"), inode("writable"));

  EXPECT_TRUE(OS::linkOrCopy(path("readonly"), path("target")));
  EXPECT_EQ(read("target"), "R");
  EXPECT_NE(inode("target"), inode("readonly"));
}

TEST_F(OSFiles, linkOrCopyOfAMissingSourceFailsAfterRemovingTheTarget)
{
  write("target", "old");
  EXPECT_FALSE(OS::linkOrCopy(path("missing"), path("target")));
  EXPECT_FALSE(QFile::exists(path("target")));
}

TEST_F(OSFiles, convertToFATStylePathKeepsExistingPaths)
{
  QString shortPath = "unchanged";
  EXPECT_FALSE(OS::convertToFATStylePath(path("missing"), shortPath));
  EXPECT_EQ(shortPath, "unchanged");
  EXPECT_TRUE(OS::convertToFATStylePath(m_dir.path(), shortPath));
  EXPECT_EQ(shortPath, m_dir.path());
}

TEST_F(OSFiles, mkdirRmdirNeedParentAndEmptiness)
{
  EXPECT_TRUE(OS::mkdir(path("d")));
  EXPECT_FALSE(OS::mkdir(path("d")));
  EXPECT_FALSE(OS::mkdir(path("x/y")));
  write("d/f", "F");
  EXPECT_FALSE(OS::rmdir(path("d")));
  ASSERT_TRUE(OS::unlink(path("d/f")));
  EXPECT_TRUE(OS::rmdir(path("d")));
  EXPECT_FALSE(QFileInfo::exists(path("d")));
}

TEST_F(OSFiles, changeCWDAndGetCWD)
{
  const QString previous = OS::getCWD();
  ASSERT_TRUE(OS::mkdir(path("sub")));
  ASSERT_TRUE(OS::changeCWD(path("sub")));
  const QString current = OS::getCWD();
  EXPECT_TRUE(OS::changeCWD(previous));
  EXPECT_EQ(current, QDir(path("sub")).canonicalPath());
  EXPECT_FALSE(current.endsWith('/'));
  EXPECT_FALSE(OS::changeCWD(path("missing")));
  EXPECT_EQ(OS::getCWD(), previous);
}

TEST(OSSeparators, convertOneWayEach)
{
  EXPECT_EQ(OS::convertSeparators("C:/a\\b/c"), "C:\\a\\b\\c");
  EXPECT_EQ(OS::convertSeparatorsToUnix("C:\\a/b\\c"), "C:/a/b/c");
}

TEST_F(OSFiles, readDirectoryListsNamesOnly)
{
  std::vector<QString> entries{"stale"};
  EXPECT_TRUE(OS::readDirectory(m_dir.path(), entries));
  EXPECT_TRUE(entries.empty());

  write("a.txt", "");
  write(".hidden", "");
  ASSERT_TRUE(OS::mkdir(path("sub")));
  write("sub/inner", "");
  EXPECT_TRUE(OS::readDirectory(m_dir.path() + "/", entries));
  std::sort(entries.begin(), entries.end());
  EXPECT_EQ(entries, (std::vector<QString>{".hidden", "a.txt", "sub"}));

  EXPECT_FALSE(OS::readDirectory(path("missing"), entries));
  EXPECT_TRUE(entries.empty());
  EXPECT_FALSE(OS::readDirectory(path("a.txt"), entries));
}

TEST_F(OSFiles, discSpaceOfTheVolume)
{
  const int free = OS::getFreeDiscSpace(m_dir.path());
  const int size = OS::getPartitionSize(m_dir.path());
  EXPECT_GT(free, 0);
  EXPECT_GE(size, free);
  EXPECT_EQ(OS::getFreeDiscSpace(path("missing")), -1);
  EXPECT_EQ(OS::getPartitionSize(path("missing")), -1);
}

TEST(OSKib, roundsDownAndSaturatesLargeVolumes)
{
  using Kyb::OSDetail::kibOf;
  EXPECT_EQ(kibOf(1, 1023), 0);
  EXPECT_EQ(kibOf(1, 1025), 1);
  EXPECT_EQ(kibOf(1000, 4096), 4000);
  EXPECT_EQ(kibOf((1ull << 31) - 1, 1024), INT_MAX);
  EXPECT_EQ(kibOf(1ull << 31, 1024), INT_MAX);
  EXPECT_EQ(kibOf(1ull << 40, 4096), INT_MAX);
  EXPECT_EQ(kibOf(~0ull, ~0ull), INT_MAX);
}

TEST(OSEnvironment, setGetAndRemove)
{
  const QString name = "KYB_OS_TEST_VARIABLE";
  QString value = "stale";
  EXPECT_FALSE(OS::getEnv(name, &value));
  EXPECT_TRUE(value.isEmpty());

  EXPECT_TRUE(OS::setEnv(name, QString::fromUtf8("wert \xc3\xa4=1")));
  EXPECT_TRUE(OS::getEnv(name, &value));
  EXPECT_EQ(value, QString::fromUtf8("wert \xc3\xa4=1"));
  EXPECT_TRUE(OS::getEnv(name));

  EXPECT_TRUE(OS::setEnv(name, ""));
  EXPECT_FALSE(OS::getEnv(name, &value));
  EXPECT_FALSE(OS::setEnv("A=B", "x"));
  EXPECT_FALSE(OS::getEnv("A"));
}

TEST(OSEnvironment, aVariableSetEmptyOutsideIsStillSet)
{
  ASSERT_EQ(::setenv("KYB_OS_TEST_EMPTY", "", 1), 0);
  QString value = "stale";
  EXPECT_TRUE(OS::getEnv("KYB_OS_TEST_EMPTY", &value));
  EXPECT_TRUE(value.isEmpty());
  ::unsetenv("KYB_OS_TEST_EMPTY");
}

int lastSignal = 0;
void remember(int signalNumber)
{
  lastSignal = signalNumber;
}

TEST(OSSignal, installsAndReturnsThePreviousHandler)
{
  const OS::SignalHandler original = OS::signal(SIGUSR1, remember);
  ASSERT_EQ(::raise(SIGUSR1), 0);
  EXPECT_EQ(lastSignal, SIGUSR1);
  EXPECT_EQ(OS::signal(SIGUSR1, original), &remember);
}
} // namespace
