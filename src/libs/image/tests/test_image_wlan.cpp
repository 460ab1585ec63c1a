#include "image8.h"
#include "image_wlan.h"

#include "kyb_error.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sstream>

using namespace Kyb;

namespace
{
using Bytes = QByteArray;

// A PNG of about 10 KiB: noise compresses badly.
Bytes noisePng()
{
  Image8 image(100, 100);
  std::uint32_t seed = 7;
  for (std::uint32_t y = 0; y < 100; ++y)
    for (std::uint32_t x = 0; x < 100; ++x)
    {
      seed = seed * 1103515245u + 12345u;
      image.setPixel(x, y, static_cast<unsigned char>(seed >> 24));
    }
  std::ostringstream out;
  ErrorLog log;
  EXPECT_TRUE(image.savePNGStream(&out, &log, 1));
  const std::string bytes = out.str();
  return Bytes(bytes.data(), qsizetype(bytes.size()));
}

// What the camera sends: the file from byte 4096 on, then its first 4096 bytes scrambled.
Bytes received(const Bytes& original)
{
  Bytes block = original.left(ImageNS::WLAN_BLOCK_SIZE);
  ImageNS::scrambleWLANBlock(reinterpret_cast<unsigned char*>(block.data()));
  return original.mid(ImageNS::WLAN_BLOCK_SIZE) + block;
}

class WlanFiles : public ::testing::Test
{
protected:
  QString path(const QString& name) const { return m_dir.filePath(name); }

  QString writeFile(const QString& name, const Bytes& bytes)
  {
    QFile file(path(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path(name);
  }

  static Bytes readFile(const QString& name)
  {
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : Bytes();
  }

  QTemporaryDir m_dir;
};
} // namespace

TEST(WlanBlock, ScramblingTwiceGivesTheBlockBackAndSkipsEveryFifteenthByte)
{
  std::vector<unsigned char> block(ImageNS::WLAN_BLOCK_SIZE);
  for (std::size_t i = 0; i < block.size(); ++i)
    block[i] = static_cast<unsigned char>(i * 7);
  auto scrambled = block;
  ImageNS::scrambleWLANBlock(scrambled.data());
  for (std::size_t i = 0; i < block.size(); ++i)
  {
    const unsigned char key = block[i] ^ scrambled[i];
    if (i % 15 == 14)
      EXPECT_EQ(key, 0) << i; // the key's terminating zero
    else
      EXPECT_NE(key, 0) << i;
    EXPECT_EQ(key, block[i % 15] ^ scrambled[i % 15]) << i; // the key repeats every 15 bytes
  }
  ImageNS::scrambleWLANBlock(scrambled.data());
  EXPECT_EQ(scrambled, block);
}

TEST_F(WlanFiles, ReceivedFileGivesTheOriginalAndReplacesIt)
{
  const Bytes original = noisePng();
  ASSERT_GT(original.size(), 2 * qsizetype(ImageNS::WLAN_BLOCK_SIZE));
  const QString name = writeFile("shot.png", received(original));

  ErrorLog log;
  QString copy;
  ASSERT_TRUE(Image::isEncryptedWLANImage(name, &copy, &log)) << log.getLog().toStdString();
  EXPECT_EQ(copy, name + QStringLiteral(".decrypt"));
  EXPECT_EQ(readFile(copy), original);
  EXPECT_EQ(readFile(name), received(original));
  EXPECT_FALSE(log.isLog());

  ASSERT_TRUE(Image::renameDecryptedWLANImage(name, copy, &log)) << log.getLog().toStdString();
  EXPECT_EQ(readFile(name), original);
  EXPECT_FALSE(QFile::exists(copy));
}

TEST_F(WlanFiles, FileOfExactlyOneBlockIsTheBlockAlone)
{
  Bytes original = noisePng().left(600); // signature and header are enough to be recognised
  original.resize(ImageNS::WLAN_BLOCK_SIZE, '\0');
  const QString name = writeFile("small.png", received(original));
  ErrorLog log;
  QString copy;
  ASSERT_TRUE(Image::isEncryptedWLANImage(name, &copy, &log));
  EXPECT_EQ(readFile(copy), original);
}

TEST_F(WlanFiles, FilesThatAreNoScrambledImageLeaveNoCopy)
{
  struct Case
  {
    const char* name;
    Bytes bytes;
    QString log;
  };
  const Case cases[] = {
      {"plain.png", noisePng(), QString()}, // an ordinary image: not scrambled, nothing to report
      {"short.png", Bytes(4095, 'x'), QStringLiteral("invalid file size")},
      {"empty.png", Bytes(), QStringLiteral("invalid file size")},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    const QString name = writeFile(QString::fromLatin1(c.name), c.bytes);
    ErrorLog log;
    QString copy = QStringLiteral("untouched");
    EXPECT_FALSE(Image::isEncryptedWLANImage(name, &copy, &log));
    EXPECT_EQ(copy, QStringLiteral("untouched"));
    EXPECT_EQ(log.getLog(), c.log);
    EXPECT_FALSE(QFile::exists(name + QStringLiteral(".decrypt")));
    EXPECT_EQ(readFile(name), c.bytes);
  }
}

TEST_F(WlanFiles, UnreadableAndUnwritableFilesAreReported)
{
  ErrorLog log;
  QString copy;
  EXPECT_FALSE(Image::isEncryptedWLANImage(path("missing.png"), &copy, &log));
  EXPECT_EQ(log.getLog(), QStringLiteral("can not read file '%1'").arg(QDir::toNativeSeparators(path("missing.png"))));

  // A directory in the copy's place cannot be written, not even by the superuser.
  const QString name = writeFile("blocked.png", received(noisePng()));
  ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("blocked.png.decrypt")));
  ErrorLog writeLog;
  EXPECT_FALSE(Image::isEncryptedWLANImage(name, &copy, &writeLog));
  EXPECT_EQ(writeLog.getLog(), QStringLiteral("can not write file '%1'").arg(name + QStringLiteral(".decrypt")));
}

TEST_F(WlanFiles, RemovingTheCopy)
{
  ErrorLog log;
  EXPECT_TRUE(Image::removeDecryptedWLANImage(path("none.decrypt"), &log));
  const QString copy = writeFile("x.decrypt", Bytes("abc"));
  EXPECT_TRUE(Image::removeDecryptedWLANImage(copy, &log));
  EXPECT_FALSE(QFile::exists(copy));
  EXPECT_FALSE(log.isLog());

  ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("dir.decrypt/inside")));
  EXPECT_FALSE(Image::removeDecryptedWLANImage(path("dir.decrypt"), &log));
  EXPECT_EQ(log.getLog(), QStringLiteral("can not unlink file '%1'").arg(path("dir.decrypt")));
}

TEST_F(WlanFiles, RenamingKeepsTheReceivedFileUnlessTheCopyTakesItsPlace)
{
  // A copy that is no image is deleted; the received file stays.
  const QString name = writeFile("shot.png", Bytes("received"));
  const QString bad = writeFile("shot.png.decrypt", Bytes(5000, 'z'));
  ErrorLog log;
  EXPECT_FALSE(Image::renameDecryptedWLANImage(name, bad, &log));
  EXPECT_FALSE(QFile::exists(bad));
  EXPECT_EQ(readFile(name), Bytes("received"));

  // The rename fails (a directory holds the received name): nothing is lost.
  ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("busy.png/inside")));
  const QString copy = writeFile("busy.png.decrypt", noisePng());
  ErrorLog renameLog;
  EXPECT_FALSE(Image::renameDecryptedWLANImage(path("busy.png"), copy, &renameLog));
  EXPECT_EQ(renameLog.getLog(), QStringLiteral("can not rename file '%1' in '%2'").arg(copy, path("busy.png")));
  EXPECT_TRUE(QFile::exists(copy));
  EXPECT_TRUE(QDir(path("busy.png/inside")).exists());
}
