#include "kyb_dir.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

TEST(Dir, ListingsYieldFileInfoInTheToolkitsOrder)
{
  QTemporaryDir temporary;
  ASSERT_TRUE(temporary.isValid());
  for (const char* name : {"b.txt", "a.txt", "c.dat"})
  {
    QFile file(temporary.filePath(QString::fromUtf8(name)));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  ASSERT_TRUE(QDir(temporary.path()).mkdir(QStringLiteral("sub")));

  const Kyb::Dir dir(temporary.path());
  const QList<Kyb::FileInfo> files = dir.entryInfoList(QDir::Files, QDir::Name);
  ASSERT_EQ(files.size(), 3);
  EXPECT_EQ(files[0].fileName(), QStringLiteral("a.txt"));
  EXPECT_EQ(files[2].fileName(), QStringLiteral("c.dat"));
  EXPECT_TRUE(files[0].isOpenableFile());

  const QList<Kyb::FileInfo> texts =
      dir.entryInfoList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name | QDir::Reversed);
  ASSERT_EQ(texts.size(), 2);
  EXPECT_EQ(texts[0].fileName(), QStringLiteral("b.txt"));

  const Kyb::Dir filtered(temporary.path(), QStringLiteral("*.dat"), QDir::Name, QDir::Files);
  const QList<Kyb::FileInfo> data = filtered.entryInfoList();
  ASSERT_EQ(data.size(), 1);
  EXPECT_EQ(data[0].fileName(), QStringLiteral("c.dat"));

  const QList<Kyb::FileInfo> dirs = dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot);
  ASSERT_EQ(dirs.size(), 1);
  EXPECT_TRUE(dirs[0].isOpenableDir());
}

TEST(Dir, UserFoldersUseForwardSlashes)
{
  EXPECT_EQ(Kyb::Dir::documentsPath(), QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
  EXPECT_EQ(Kyb::Dir::desktopPath(), QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
  EXPECT_FALSE(Kyb::Dir::documentsPath().contains(QLatin1Char('\\')));
}
