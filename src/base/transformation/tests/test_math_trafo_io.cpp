#include "math_trafo_io.h"
#include "trafo_test_support.h"

#include "io_ostream.h"
#include "kyb_error.h"
#include "kyb_unit.h"
#include "token_format.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <cstring>
#include <functional>
#include <numbers>

using Kyb::LastAndGlobalTransformation;
using Kyb::Transformation;
using namespace TrafoTest;

namespace
{
bool sameBits(const Transformation& a, const Transformation& b)
{
  for (unsigned int r = 0; r < 4; ++r)
    for (unsigned int c = 0; c < 4; ++c)
    {
      const double x = a.getMatrix(c, r), y = b.getMatrix(c, r);
      if (std::memcmp(&x, &y, sizeof x) != 0)
        return false;
    }
  return true;
}

class TrafoFile : public testing::Test
{
protected:
  void SetUp() override
  {
    Kyb::uAngle.setDefault(Kyb::Unit::DEG);
    Kyb::uLength.setDefault(Kyb::Unit::MM);
    Kyb::TokenFormat::setDefaultPrecision(&Kyb::uAngle, 2);
    Kyb::TokenFormat::setDefaultPrecision(&Kyb::uLength, 3);
  }
  void TearDown() override
  {
    Kyb::uLength.setDefault(Kyb::Unit::MM);
    Kyb::TokenFormat::setDefaultPrecision(&Kyb::uAngle, anglePrecision);
    Kyb::TokenFormat::setDefaultPrecision(&Kyb::uLength, lengthPrecision);
  }

  QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

  // A file written block by block with the stream writer.
  QString writeFile(const char* fileType, std::uint32_t version, const std::function<void(Kyb::IO::OutStream&)>& blocks)
  {
    const QString name = path("crafted.trafo");
    Kyb::IO::OutStream out(name, QString::fromLatin1(fileType), version);
    blocks(out);
    out.close();
    return name;
  }

  QByteArray readAll(const QString& name) const
  {
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  const int anglePrecision = Kyb::TokenFormat::getDefaultPrecision(&Kyb::uAngle);
  const int lengthPrecision = Kyb::TokenFormat::getDefaultPrecision(&Kyb::uLength);
  QTemporaryDir dir;
  Kyb::ErrorLog log;
  const Transformation last{Vec(1.25, -2, 1e-300), Vec(0.1, 0.2, 0.3), 0.3};
  const Transformation global{Vec(7, 8, 9), Vec(-1, 2, -3), 3.0};
};

TEST_F(TrafoFile, SaveAndLoadRestoreMatricesBitForBitAndFlags)
{
  LastAndGlobalTransformation saved(last, true, global, false);
  ASSERT_TRUE(saved.save(path("a.trafo"), &log, 0, 0)) << log.getLog().toStdString();
  EXPECT_EQ(QStringLiteral(".trafo"), saved.getFileNameExtension());

  LastAndGlobalTransformation loaded(Transformation(), false, Transformation(), true);
  ASSERT_TRUE(loaded.load(path("a.trafo"), &log, 0, 0)) << log.getLog().toStdString();
  EXPECT_TRUE(loaded.isLastTransformationValid());
  EXPECT_FALSE(loaded.isGlobalTransformationValid());
  EXPECT_TRUE(sameBits(last, loaded.getLastTransformation()));
  EXPECT_TRUE(sameBits(global, loaded.getGlobalTransformation()));
}

TEST_F(TrafoFile, FileLayoutIsOneBlockOfFlagsAndRowsOfDoubles)
{
  LastAndGlobalTransformation saved(last, true, global, false);
  ASSERT_TRUE(saved.save(path("a.trafo"), &log, 0, 0));
  // The block data: the flag, then the 16 elements row by row, for last and global.
  QByteArray payload;
  for (const auto& [flag, t] : {std::pair<char, const Transformation*>{1, &last}, {0, &global}})
  {
    payload.append(flag);
    for (unsigned int r = 0; r < 4; ++r)
      for (unsigned int c = 0; c < 4; ++c)
      {
        const double value = t->getMatrix(c, r);
        payload.append(reinterpret_cast<const char*>(&value), sizeof value);
      }
  }
  EXPECT_TRUE(readAll(path("a.trafo")).contains(payload));
}

struct RefusedCase
{
  const char* name;
  const char* fileType;
  std::uint32_t fileVersion;
  std::uint32_t blockVersion;
  const char* message;
};

TEST_F(TrafoFile, RefusedFilesLeaveTheObjectUnchanged)
{
  const RefusedCase cases[] = {
      {"other type", "OTHER", 1, 1, "invalid file type"},
      {"file version 2", LastAndGlobalTransformation::FILE_TYPE, 2, 1, "invalid file version 2"},
      {"block version 2", LastAndGlobalTransformation::FILE_TYPE, 1, 2, "invalid header block version"},
  };
  for (const RefusedCase& test : cases)
  {
    SCOPED_TRACE(test.name);
    const QString name = writeFile(test.fileType, test.fileVersion, [&](Kyb::IO::OutStream& out) {
      out.beginBlock(258, test.blockVersion);
      out.writeBool(false);
      for (int k = 0; k < 16; ++k)
        out.writeDouble(5.0);
      out.writeBool(false);
      for (int k = 0; k < 16; ++k)
        out.writeDouble(5.0);
      out.endBlock();
    });
    LastAndGlobalTransformation loaded(last, true, global, true);
    Kyb::ErrorLog errors;
    EXPECT_FALSE(loaded.load(name, &errors, 0, 0));
    EXPECT_TRUE(errors.getLog().contains(QString::fromLatin1(test.message))) << errors.getLog().toStdString();
    EXPECT_TRUE(loaded.isLastTransformationValid());
    EXPECT_TRUE(sameBits(last, loaded.getLastTransformation()));
    EXPECT_TRUE(sameBits(global, loaded.getGlobalTransformation()));
  }
}

TEST_F(TrafoFile, TruncatedBlockFailsWithoutTakingPartOfIt)
{
  const QString name = writeFile(LastAndGlobalTransformation::FILE_TYPE, 1, [](Kyb::IO::OutStream& out) {
    out.beginBlock(17, 1);
    out.writeBool(false);
    for (int k = 0; k < 2; ++k)
      out.writeDouble(5.0);
    out.endBlock();
  });
  LastAndGlobalTransformation loaded(last, true, global, true);
  EXPECT_FALSE(loaded.load(name, &log, 0, 0));
  EXPECT_FALSE(log.getLog().isEmpty());
  EXPECT_TRUE(loaded.isLastTransformationValid());
  EXPECT_TRUE(sameBits(last, loaded.getLastTransformation()));
}

TEST_F(TrafoFile, ExportOfIdentitiesWritesBothSections)
{
  const LastAndGlobalTransformation trafo(Transformation::identity(), false, Transformation::identity(), false);
  ASSERT_TRUE(trafo.exportASCII(path("out.txt"), &log));
  const QString section =
      QStringLiteral(":\n\n"
                     "Rotation y-Axis: 0.00deg\nRotation x-Axis: 0.00deg\nRotation z-Axis: 0.00deg\n\n"
                     "Translation x: 0.000mm\nTranslation y: 0.000mm\nTranslation z: 0.000mm\n\n"
                     "Scale: 1.000000e+00\n\n"
                     "Matrix:\n"
                     "1.000000e+00 0.000000e+00 0.000000e+00 0.000000e+00 \n"
                     "0.000000e+00 1.000000e+00 0.000000e+00 0.000000e+00 \n"
                     "0.000000e+00 0.000000e+00 1.000000e+00 0.000000e+00 \n"
                     "0.000000e+00 0.000000e+00 0.000000e+00 1.000000e+00 \n");
  const QString expected =
      QStringLiteral("Last transformation") + section + QStringLiteral("\n\nGlobal transformation") + section;
  EXPECT_EQ(expected.toStdString(), QString::fromUtf8(readAll(path("out.txt"))).toStdString());
}

TEST_F(TrafoFile, ExportShowsAnglesYXZAndLengthsInTheDisplayUnit)
{
  Kyb::uLength.setDefault(Kyb::Unit::INCH);
  const double degree = std::numbers::pi / 180.0;
  const Transformation t(Vec(25.4, 50.8, -12.7), Vec(10 * degree, 20 * degree, 30 * degree), 2.0);
  const LastAndGlobalTransformation trafo(t, true, t, true);
  ASSERT_TRUE(trafo.exportASCII(path("out.txt"), &log));
  const QString text = QString::fromUtf8(readAll(path("out.txt")));
  EXPECT_TRUE(text.startsWith(
      QStringLiteral("Last transformation:\n\n"
                     "Rotation y-Axis: 20.00deg\nRotation x-Axis: 10.00deg\nRotation z-Axis: 30.00deg\n\n"
                     "Translation x: 1.000in\nTranslation y: 2.000in\nTranslation z: -0.500in\n\n"
                     "Scale: 2.000000e+00\n\n"
                     "Matrix:\n")))
      << text.toStdString();
  // The matrix stays in internal units: the translation in mm, w = 1/scale.
  EXPECT_TRUE(text.contains(QStringLiteral(" 2.540000e+01 \n"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("0.000000e+00 0.000000e+00 0.000000e+00 5.000000e-01 \n")));
}

TEST_F(TrafoFile, ExportToAnUnwritablePlaceFails)
{
  const LastAndGlobalTransformation trafo(last, true, global, true);
  const QString name = path("missing/out.txt");
  EXPECT_FALSE(trafo.exportASCII(name, &log));
  EXPECT_TRUE(log.getLog().contains(QStringLiteral("unable to open file: ") + name)) << log.getLog().toStdString();
}
} // namespace
