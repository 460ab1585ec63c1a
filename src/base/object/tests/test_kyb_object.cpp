#include "kyb_object.h"

#include "io_istream.h"
#include "io_ostream.h"
#include "kyb_error.h"
#include "kyb_translator.h"

#include "unprivileged.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <istream>
#include <ostream>

using Kyb::ErrorLog;
using Kyb::Object;
using Kyb::TObject;

namespace
{
constexpr char MAGIC[] = "TEST-OBJECT";

// Stores one number in one block, in the way concrete classes store their data.
class NumberObject : public Object
{
public:
  enum Failure
  {
    NONE,
    REFUSE_HALF_WAY,
    THROW_HALF_WAY
  };

  explicit NumberObject(const QString& fileName = QString()) : Object(fileName) {}

  const char* getMagicKey() const override { return MAGIC; }

  bool loadStream(std::istream* stream, ErrorLog* log, int param1, int param2) override
  {
    ++loadStreamCalls;
    Kyb::IO::InStream in(stream);
    if (in.getFileType() != QLatin1String(MAGIC))
    {
      *log << "foreign file" << Kyb::END_LOG;
      return false;
    }
    loadData(in, param1, param2);
    return true;
  }

  bool saveStream(std::ostream* stream, ErrorLog*, int param1, int param2) override
  {
    Kyb::IO::OutStream out(stream, MAGIC, 1);
    saveData(out, param1, param2);
    if (failure == THROW_HALF_WAY)
      throw Kyb::IO::StreamException(QStringLiteral("disk on fire"));
    if (failure == REFUSE_HALF_WAY)
      return false;
    out.close();
    return true;
  }

  unsigned value = 0;
  int loadStreamCalls = 0;
  Failure failure = NONE;
  std::pair<int, int> params{0, 0};

protected:
  void loadData(Kyb::IO::InStream& in, int param1, int param2) override
  {
    Object::loadData(in, param1, param2);
    params = {param1, param2};
    in.openBlock();
    in.readUInt(&value);
    in.closeBlock();
  }
  void saveData(Kyb::IO::OutStream& out, int param1, int param2) override
  {
    Object::saveData(out, param1, param2);
    params = {param1, param2};
    out.beginBlock(4, 1);
    out.writeUInt(value);
    out.endBlock();
  }
};

QString message(const char* text, const QString& fileName)
{
  return Kyb::translate("Kyb_err", text).arg(QDir::toNativeSeparators(fileName));
}

class ObjectFile : public testing::Test
{
protected:
  QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

  QTemporaryDir dir;
  ErrorLog log;
};
} // namespace

TEST_F(ObjectFile, SavedObjectLoadsBackAndKeepsItsFlags)
{
  NumberObject saved;
  saved.value = 4711;
  saved.setModified(true);
  ASSERT_TRUE(saved.save(path("a.kyf"), &log, 3, -5)) << log.getLog().toStdString();
  EXPECT_EQ(saved.params, std::make_pair(3, -5));
  EXPECT_TRUE(saved.isModified());
  EXPECT_TRUE(saved.getFileName().isEmpty());

  NumberObject loaded;
  loaded.setModified(false);
  ASSERT_TRUE(loaded.load(path("a.kyf"), &log, 7, 8)) << log.getLog().toStdString();
  EXPECT_EQ(loaded.value, 4711u);
  EXPECT_EQ(loaded.params, std::make_pair(7, 8));
  EXPECT_FALSE(loaded.isModified());
  EXPECT_FALSE(log.isLog());
}

TEST_F(ObjectFile, HeaderOperationsDefaultToTheWholeStream)
{
  NumberObject saved;
  saved.value = 12;
  ASSERT_TRUE(saved.saveHeader(path("h.kyf"), &log, 0, 0));
  NumberObject loaded;
  ASSERT_TRUE(loaded.loadHeader(path("h.kyf"), &log, 0, 0));
  EXPECT_EQ(loaded.value, 12u);
}

TEST_F(ObjectFile, MissingFileIsReportedOnceWithoutReading)
{
  NumberObject object;
  EXPECT_FALSE(object.load(path("missing.kyf"), &log, 0, 0));
  EXPECT_EQ(log.getLog(), message("file %1 does not exist", path("missing.kyf")));
  EXPECT_EQ(object.loadStreamCalls, 0);

  ErrorLog quiet;
  EXPECT_FALSE(object.loadHeader(path("missing.kyf"), &quiet, 0, 0));
  EXPECT_FALSE(quiet.isLog());
}

TEST_F(ObjectFile, UnreadableFileIsReported)
{
  NumberObject saved;
  ASSERT_TRUE(saved.save(path("locked.kyf"), &log, 0, 0));
  ASSERT_TRUE(QFile::setPermissions(path("locked.kyf"), QFileDevice::Permissions()));
  TestSupport::runUnprivileged({dir.path()}, [&] {
    NumberObject object;
    ErrorLog unprivilegedLog;
    EXPECT_FALSE(object.load(path("locked.kyf"), &unprivilegedLog, 0, 0));
    EXPECT_EQ(unprivilegedLog.getLog(), message("can not open file %1", path("locked.kyf")));
    EXPECT_EQ(object.loadStreamCalls, 0);
  });
}

TEST_F(ObjectFile, SaveIntoMissingDirectoryIsReported)
{
  NumberObject object;
  const QString target = path("no/such/dir/a.kyf");
  EXPECT_FALSE(object.save(target, &log, 0, 0));
  EXPECT_EQ(log.getLog(), message("can not save file %1", target));

  ErrorLog quiet;
  EXPECT_FALSE(object.saveHeader(target, &quiet, 0, 0));
  EXPECT_FALSE(quiet.isLog());
}

// A save that fails half-way must leave the previous file as it was.
TEST_F(ObjectFile, FailedSaveKeepsThePreviousFile)
{
  NumberObject object;
  object.value = 1;
  ASSERT_TRUE(object.save(path("a.kyf"), &log, 0, 0));

  object.value = 2;
  object.failure = NumberObject::REFUSE_HALF_WAY;
  EXPECT_FALSE(object.save(path("a.kyf"), &log, 0, 0));
  EXPECT_FALSE(log.isLog());
  object.failure = NumberObject::THROW_HALF_WAY;
  EXPECT_THROW(object.save(path("a.kyf"), &log, 0, 0), Kyb::IO::StreamException);

  NumberObject loaded;
  ASSERT_TRUE(loaded.load(path("a.kyf"), &log, 0, 0));
  EXPECT_EQ(loaded.value, 1u);
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"a.kyf"});
}

TEST(Object, NewObjectState)
{
  NumberObject object(QStringLiteral("x.kyf"));
  EXPECT_EQ(object.getFileName(), "x.kyf");
  EXPECT_TRUE(object.isModified());
  EXPECT_FALSE(object.isFileNameValid());
  object.setFileName(QStringLiteral("y.kyf"));
  EXPECT_EQ(object.getFileName(), "y.kyf");
  EXPECT_TRUE(object.isModified());
  EXPECT_FALSE(object.isFileNameValid());
  EXPECT_EQ(object.getFileNameExtension(), ".kyf");
}

TEST(Object, CopyTakesFileNameAndFlagsButNoTreeLinks)
{
  NumberObject parent;
  NumberObject source(QStringLiteral("s.kyf"));
  source.setParent(&parent);
  (new TObject)->setParent(&source);
  source.setModified(false);
  source.setFileNameValid(true);

  const NumberObject copy(source);
  EXPECT_EQ(copy.getFileName(), "s.kyf");
  EXPECT_FALSE(copy.isModified());
  EXPECT_TRUE(copy.isFileNameValid());
  EXPECT_EQ(copy.getParent(), nullptr);
  EXPECT_TRUE(copy.getChildren().isEmpty());

  NumberObject target(QStringLiteral("t.kyf"));
  target = source;
  EXPECT_EQ(target.getFileName(), "s.kyf");
  EXPECT_FALSE(target.isModified());
  EXPECT_TRUE(target.isFileNameValid());
  EXPECT_EQ(target.getParent(), nullptr);
}

TEST(Object, ChildHierarchyReachesThroughPlainObjects)
{
  NumberObject root;
  auto* plain = new TObject;
  plain->setParent(&root);
  auto* grandchild = new NumberObject;
  grandchild->setParent(plain);
  auto* sibling = new NumberObject;
  sibling->setParent(&root);

  EXPECT_TRUE(root.isChildHirarchyModified());
  root.setChildHirarchyModified(false);
  EXPECT_FALSE(root.isModified());
  EXPECT_FALSE(grandchild->isModified());
  EXPECT_FALSE(sibling->isModified());
  EXPECT_FALSE(root.isChildHirarchyModified());

  grandchild->setModified(true);
  EXPECT_TRUE(root.isChildHirarchyModified());
  EXPECT_FALSE(sibling->isChildHirarchyModified());
}
