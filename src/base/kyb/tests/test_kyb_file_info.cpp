#include "kyb_file_info.h"
#include "unprivileged.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <unistd.h>

namespace
{
class FileInfoTest : public testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(m_dir.isValid());
    m_file = m_dir.filePath(QStringLiteral("data.bin"));
    m_script = m_dir.filePath(QStringLiteral("run.sh"));
    m_missing = m_dir.filePath(QStringLiteral("missing"));
    for (const QString& path : {m_file, m_script})
    {
      QFile file(path);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write("x");
    }
    QFile::setPermissions(m_script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }

  QTemporaryDir m_dir;
  QString m_file;
  QString m_script;
  QString m_missing;
};
} // namespace

TEST_F(FileInfoTest, CombinedChecksByKind)
{
  struct Case
  {
    QString path;
    bool readableFile, writableFile, openableFile, executableFile, readableDir, writableDir, openableDir;
  };
  const Case cases[] = {
      {m_file, true, true, true, false, false, false, false},
      {m_script, true, true, true, true, false, false, false},
      {m_dir.path(), false, false, false, false, true, true, true},
      {m_missing, false, false, false, false, false, false, false},
  };
  for (const Case& c : cases)
  {
    const Kyb::FileInfo info(c.path);
    EXPECT_EQ(info.isReadableFile(), c.readableFile) << c.path.toStdString();
    EXPECT_EQ(info.isWritableFile(), c.writableFile) << c.path.toStdString();
    EXPECT_EQ(info.isOpenableFile(), c.openableFile) << c.path.toStdString();
    EXPECT_EQ(info.isExecutableFile(), c.executableFile) << c.path.toStdString();
    EXPECT_EQ(info.isReadableDir(), c.readableDir) << c.path.toStdString();
    EXPECT_EQ(info.isWritableDir(), c.writableDir) << c.path.toStdString();
    EXPECT_EQ(info.isOpenableDir(), c.openableDir) << c.path.toStdString();
  }
}

TEST_F(FileInfoTest, AnswersForThePathAsItIsNow)
{
  const Kyb::FileInfo info(m_file);
  ASSERT_TRUE(info.isReadableFile());
  ASSERT_TRUE(QFile::remove(m_file));
  EXPECT_FALSE(info.isReadableFile());
  EXPECT_FALSE(info.isOpenableFile());

  const Kyb::FileInfo later(m_missing);
  ASSERT_FALSE(later.isReadableFile());
  ASSERT_TRUE(QDir().mkdir(m_missing));
  EXPECT_TRUE(later.isOpenableDir());
}

TEST_F(FileInfoTest, WriteProtectedDirectoryCountsAsWritableDir)
{
  ASSERT_TRUE(QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::ExeOwner));
  const Kyb::FileInfo info(m_dir.path());
  EXPECT_TRUE(info.isWritableDir());
  QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST_F(FileInfoTest, UnreadableFileIsNeitherReadableNorOpenable)
{
  TestSupport::runUnprivileged({m_dir.path()}, [this] {
    ASSERT_TRUE(QFile::setPermissions(m_file, QFile::WriteOwner));
    const Kyb::FileInfo info(m_file);
    EXPECT_FALSE(info.isReadable());
    EXPECT_FALSE(info.isReadableFile());
    EXPECT_FALSE(info.isOpenableFile());
    EXPECT_TRUE(info.isWritableFile());
  });
}

TEST_F(FileInfoTest, ConstructorsNameTheSameFile)
{
  QFile file(m_file);
  const Kyb::FileInfo fromFile(file);
  const Kyb::FileInfo fromDirAndName(QDir(m_dir.path()), QStringLiteral("data.bin"));
  const Kyb::FileInfo fromInfo{QFileInfo(m_file)};
  Kyb::FileInfo assigned;
  assigned = fromInfo;
  for (const Kyb::FileInfo* info :
       std::initializer_list<const Kyb::FileInfo*>{&fromFile, &fromDirAndName, &fromInfo, &assigned})
  {
    EXPECT_EQ(info->absoluteFilePath(), QFileInfo(m_file).absoluteFilePath());
    EXPECT_TRUE(info->isOpenableFile());
  }
}
