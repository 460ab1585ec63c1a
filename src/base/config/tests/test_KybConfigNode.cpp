#include "KybConfigArray.h"
#include "KybConfigList.h"
#include "KybConfigNode.h"
#include "KybConfigNum.h"
#include "KybConfigNumArray.h"
#include "kyb_cfg_template.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sstream>

using Kyb::CfgItem;
using Kyb::CfgNode;

namespace
{
// A value whose text always fails, to make an item's save fail.
struct Unwritable
{
  int value = 0;
};
std::ostream& operator<<(std::ostream& out, const Unwritable&)
{
  out.setstate(std::ios::badbit);
  return out;
}
std::istream& operator>>(std::istream& in, Unwritable& v)
{
  return in >> v.value;
}

// A value type of another library, held in a CfgSimple.
struct Point
{
  int x = 0, y = 0;
};
std::ostream& operator<<(std::ostream& out, const Point& p)
{
  return out << p.x << ' ' << p.y;
}
std::istream& operator>>(std::istream& in, Point& p)
{
  return in >> p.x >> p.y;
}

class ConfigTree : public ::testing::Test
{
protected:
  ConfigTree() : m_root("App", QStringLiteral("general"), 0)
  {
    m_root.addBool("Flag", QStringLiteral("flag"), false, 0);
    m_root.addInt("Count", QStringLiteral("count"), 0, 100, 5, 1, 0);
    CfgNode* sub = m_root.addNode("Sub", QStringLiteral("sub"), 0);
    sub->addString("Name", QStringLiteral("name"), QStringLiteral("x"), 1, 0);
    m_root.addNode("Sub/Deep", QStringLiteral("deep"), 0);
    m_root.addDbl("Sub/Deep/Ratio", QStringLiteral("ratio"), 0, 10, 0.5, 0.1, 2, 0);
    m_root.addInt("Memo", QStringLiteral("memo"), 0, 100, 1, 1, CfgItem::NotSaved);
    m_root.addSimple("Where", QStringLiteral("where"), Point{1, 2}, 0);
  }

  int count() const { return m_root.getInt("Count")->getValue(); }
  QString name() const { return m_root.getString("Sub/Name")->getValue(); }
  double ratio() const { return m_root.getDbl("Sub/Deep/Ratio")->getValue(); }

  bool loadText(const std::string& text)
  {
    std::istringstream in(text);
    return m_root.loadFile(in);
  }
  QString path(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }
  static QByteArray readFile(const QString& path)
  {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
  }

  CfgNode m_root;
  QTemporaryDir m_dir;
};

const char* const SAVED = "# K.Y.B. Configuration file v2\n"
                          "<App>\n"
                          "Flag = 1\n"
                          "Count = 42\n"
                          "<Sub>\n"
                          "Name = a\\_b\n"
                          "<Deep>\n"
                          "Ratio = 0.25\n"
                          "</Deep>\n"
                          "</Sub>\n"
                          "Where = 3 4\n"
                          "</App>\n";
} // namespace

TEST_F(ConfigTree, SavesTheTreeWithoutNotSavedItems)
{
  m_root.getBool("Flag")->setValue(true);
  m_root.getInt("Count")->setValue(42);
  m_root.getString("Sub/Name")->setValue(QStringLiteral("a b"));
  m_root.getDbl("Sub/Deep/Ratio")->setValue(0.25);
  m_root.getSimple<Point>("Where")->setValue(Point{3, 4});
  ASSERT_TRUE(m_root.save(path("app.cfg")));
  EXPECT_EQ(readFile(path("app.cfg")), QByteArray(SAVED));

  m_root.reset();
  EXPECT_EQ(count(), 5);
  EXPECT_EQ(ratio(), 0.5);
  ASSERT_TRUE(m_root.load(path("app.cfg")));
  EXPECT_TRUE(m_root.getBool("Flag")->getValue());
  EXPECT_EQ(count(), 42);
  EXPECT_EQ(name(), QStringLiteral("a b"));
  EXPECT_EQ(ratio(), 0.25);
  EXPECT_EQ(m_root.getSimple<Point>("Where")->getValue().y, 4);
}

TEST_F(ConfigTree, FailedSaveKeepsThePreviousFile)
{
  ASSERT_TRUE(m_root.save(path("app.cfg")));
  const QByteArray before = readFile(path("app.cfg"));
  m_root.getInt("Count")->setValue(7);
  EXPECT_FALSE(m_root.save(m_dir.path())) << "a directory is in the way";
  EXPECT_FALSE(m_root.save(path("missing/app.cfg")));

  m_root.addSimple("Broken", QStringLiteral("broken"), Unwritable{}, 0);
  EXPECT_FALSE(m_root.save(path("app.cfg")));
  EXPECT_EQ(readFile(path("app.cfg")), before);
  EXPECT_FALSE(m_root.load(path("none.cfg")));
}

TEST_F(ConfigTree, ReadsFilesAsTheFormatSays)
{
  struct Case
  {
    const char* what;
    std::string text;
    bool result;
    int count;
    const char* name;
  };
  const std::string v2 = "# K.Y.B. Configuration file v2\n";
  const Case cases[] = {
      {"version 1", "# K.Y.B. Configuration file\n<App>\nCount = 9\n</App>\n", true, 9, "x"},
      {"CR LF lines", "# K.Y.B. Configuration file v2\r\n<App>\r\nCount = 9\r\n</App>\r\n", true, 9, "x"},
      {"header with trailing blank", "# K.Y.B. Configuration file v2 \n<App>\nCount = 9\n</App>\n", false, 5, "x"},
      {"other header", "# other\n<App>\nCount = 9\n</App>\n", false, 5, "x"},
      {"header only", "# K.Y.B. Configuration file v2", false, 5, "x"},
      {"empty", "", false, 5, "x"},
      {"no opening tag", v2 + "Count = 9\n", false, 5, "x"},
      {"wrong opening tag", v2 + "<Other>\nCount = 9\n</Other>\n", false, 5, "x"},
      {"comments and stray tokens before the tag", v2 + "# <Other>\nstray\n<App> # comment\nCount = 9\n</App>\n", true,
       9, "x"},
      {"last value with line end", v2 + "<App>\nCount = 9\nSub/Name = y\n", false, 9, "y"},
      {"comment without line end", v2 + "<App>\nCount = 9\n# end", true, 9, "x"},
      {"last value without line end", v2 + "<App>\nSub/Name = y\nCount = 9", true, 9, "y"},
      {"last text without line end", v2 + "<App>\nCount = 9\nSub/Name = y", true, 9, "y"},
      {"unknown key", v2 + "<App>\nGone = 1 2 3\nCount = 9\n</App>\n", true, 9, "x"},
      {"unknown section", v2 + "<App>\n<Gone>\n<Inner>\nCount = 1\n</Inner>\n</Gone>\nCount = 9\n</App>\n", true, 9,
       "x"},
      {"unknown section without end", v2 + "<App>\n<Gone>\nCount = 9\n", false, 5, "x"},
      {"key through a sub-node", v2 + "<App>\nSub/Name = y\n</App>\n", true, 5, "y"},
      {"sub-node section", v2 + "<App>\n<Sub>\nName = y\n</Sub>\nCount = 9\n</App>\n", true, 9, "y"},
      {"comment where a key is expected", v2 + "<App>\n# Count = 9\nCount = 8\n</App>\n", true, 8, "x"},
      {"comment behind a tag", v2 + "<App>\n<Sub> # Name = z\nName = y\n</Sub>\n</App>\n", true, 5, "y"},
      {"key without '='", v2 + "<App>\nCount 9\n</App>\n", false, 5, "x"},
      {"wrong closing tag", v2 + "<App>\nCount = 9\n</Sub>\n", false, 9, "x"},
      {"unterminated tag", v2 + "<App>\n<Sub\nCount = 9\n</App>\n", false, 5, "x"},
      {"values before a failure stay", v2 + "<App>\nCount = 9\nbad\n</App>\n", false, 9, "x"},
      {"keys with empty parts", v2 + "<App>\nSub/ = 1\n/Count = 2\nSub//Name = 3\n<Sub/>\n</Sub/>\nCount = 9\n</App>\n",
       true, 9, "x"},
      {"empty tag", v2 + "<App>\n<>\n</>\nCount = 9\n</App>\n", true, 9, "x"},
      {"value item as section", v2 + "<App>\n<Count>\nCount = 1\n</Count>\nCount = 9\n</App>\n", true, 9, "x"},
  };
  for (const Case& c : cases)
  {
    m_root.reset();
    EXPECT_EQ(loadText(c.text), c.result) << c.what;
    EXPECT_EQ(count(), c.count) << c.what;
    EXPECT_EQ(name(), QString::fromLatin1(c.name)) << c.what;
  }
}

TEST_F(ConfigTree, Lookup)
{
  EXPECT_EQ(m_root.getSize(), 5u);
  EXPECT_EQ(m_root.getItem(0u)->getKey(), "App/Flag");
  EXPECT_EQ(m_root.getItem(5u), nullptr);
  EXPECT_EQ(m_root.getItem("Sub/Deep/Ratio")->getKey(), "App/Sub/Deep/Ratio");
  EXPECT_EQ(m_root.getItem("Count/x"), nullptr) << "a value item has no children";
  EXPECT_EQ(m_root.getItem("Nothing/x"), nullptr);
  EXPECT_EQ(m_root.getItem("Ratio"), nullptr);
  CfgNode* sub = m_root.getNode("Sub");
  EXPECT_EQ(sub->getItem("Deep/Ratio"), m_root.getItem("Sub/Deep/Ratio"));
  EXPECT_EQ(sub->getSize(), 2u);
  // A sub-class is found through its base's getter.
  EXPECT_EQ(m_root.getDbl("Sub/Deep/Ratio")->getDigits(), 2u);
}

TEST_F(ConfigTree, ResetReachesEveryLevel)
{
  ASSERT_TRUE(loadText(SAVED));
  EXPECT_EQ(ratio(), 0.25);
  m_root.getNode("Sub")->reset();
  EXPECT_EQ(ratio(), 0.5);
  EXPECT_EQ(name(), QStringLiteral("x"));
  EXPECT_EQ(count(), 42);
}

TEST(ConfigTreeArrays, ArraysThroughTheTree)
{
  CfgNode root("App", QStringLiteral("general"), 0);
  Kyb::CfgNode* sub = root.addNode("Sub", QStringLiteral("sub"), 0);
  root.addIntArray("Sub/Ints", QStringLiteral("ints"), 0, 9, std::vector<int>{1, 2}, 1, 0);
  root.addIntArray("Fixed", QStringLiteral("fixed"), 0, 9, 4, 1, 3, true, 0);
  sub->addDblArray("Dbls", QStringLiteral("dbls"), 0, 1, std::vector<double>{0.5}, 0.1, 2, 0);
  sub->addDblArray("Two", QStringLiteral("two"), 0, 1, 0.25, 0.1, 2, 2, true, 0);
  EXPECT_TRUE(root.addTemplateUseArray("Use", QStringLiteral("use"), 0.5, 0)->isTemplateUsedByDefault());
  EXPECT_FALSE(root.addTemplateUseArray("Unused", QStringLiteral("unused"), 0.0, 0)->isTemplateUsedByDefault());

  root.getTemplateUseArray("Use")->setArray(
      {Kyb::TemplateUseEntry(QStringLiteral("a b"), Kyb::Cfg::SYSTEM_LEVEL, false)});
  root.getIntArray("Fixed")->setValue(2, 7);
  std::ostringstream out;
  ASSERT_TRUE(root.save(out));
  EXPECT_EQ(out.str(), "<App>\n<Sub>\nInts = 2 1 2\nDbls = 1 0.5\nTwo = 2 0.25 0.25\n</Sub>\n"
                       "Fixed = 3 4 4 7\nUse = 1 1 a\\_b 0 0\nUnused = 0\n</App>\n");

  root.reset();
  std::istringstream in("# K.Y.B. Configuration file v2\n" + out.str());
  ASSERT_TRUE(root.loadFile(in));
  EXPECT_EQ(root.getIntArray("Fixed")->getValue(2), 7);
  EXPECT_FALSE(root.getTemplateUseArray("Use")->isTemplateUsed(QStringLiteral("a b"), Kyb::Cfg::SYSTEM_LEVEL));
  EXPECT_EQ(root.getDblArray("Sub/Two")->getSize(), 2u);
  EXPECT_DEATH(root.getIntArray("Sub/Dbls"), "Internal program error: Invalid IntArray 'Sub/Dbls'");
  EXPECT_DEATH(root.getDblArray("Sub/Ints"), "Internal program error: Invalid DblArray 'Sub/Ints'");
  EXPECT_DEATH(root.getTemplateUseArray("Fixed"), "Internal program error: Invalid TemplateUseArray 'Fixed'");
}

TEST(ConfigTreeTemplates, TemplateSettingRoundTrips)
{
  CfgNode root("App", QStringLiteral("general"), 0);
  Kyb::Cfg::Template probe;
  probe.setName(QStringLiteral("Probe 1"));
  probe.setConfigLevel(Kyb::Cfg::PROFILE_LEVEL);
  root.addSimple("Probe", QStringLiteral("probe"), Kyb::Cfg::Template(), 0)->setValue(probe);
  std::ostringstream out;
  ASSERT_TRUE(root.save(out));
  EXPECT_EQ(out.str(), "<App>\nProbe = 1 Probe\\_1 1\n</App>\n");

  root.reset();
  std::istringstream in("# K.Y.B. Configuration file v2\n<App>\nProbe = 1 Probe\\_1 1\n</App>\n");
  ASSERT_TRUE(root.loadFile(in));
  EXPECT_EQ(root.getSimple<Kyb::Cfg::Template>("Probe")->getValue(), probe);

  std::istringstream broken("# K.Y.B. Configuration file v2\n<App>\nProbe = 1 other x\n</App>\n");
  EXPECT_FALSE(root.loadFile(broken)) << "a template text is read whole or not at all";
  EXPECT_EQ(root.getSimple<Kyb::Cfg::Template>("Probe")->getValue(), probe);
}

TEST(ConfigTreeLevels, ItemsNotBelowTheNodeLevel)
{
  CfgNode root("App", QStringLiteral("general"), 1);
  root.addInt("Two", QStringLiteral("two"), 0, 1, 0, 1, 2);
  EXPECT_DEATH(root.addInt("Zero", QStringLiteral("zero"), 0, 1, 0, 1, 0),
               "Internal program error: Bad level for key 'App/Zero'");
}

TEST_F(ConfigTree, ProgrammingErrorsEndTheProcess)
{
  struct Case
  {
    std::function<void()> call;
    const char* message;
  };
  const Case cases[] = {
      {[&] { m_root.addInt("Count", QString(), 0, 1, 0, 1, 0); }, "Multiple item 'App/Count'"},
      {[&] { m_root.addNode("Sub/Deep", QString(), 0); }, "Multiple item 'App/Sub/Deep'"},
      {[&] { m_root.addInt("None/X", QString(), 0, 1, 0, 1, 0); }, "Missing node for 'App/None/X'"},
      {[&] { m_root.addInt("Count/X", QString(), 0, 1, 0, 1, 0); }, "Missing node for 'App/Count/X'"},
      {[&] { m_root.addInt("#Hidden", QString(), 0, 1, 0, 1, 0); }, "Malformed key 'App/#Hidden'"},
      {[&] { m_root.addNode("Sub/", QString(), 0); }, "Malformed key 'App/Sub/'"},
      {[&] { m_root.getItem(""); }, "Empty 'key' for item"},
      {[&] { m_root.getBool("Count"); }, "Invalid Bool 'Count'"},
      {[&] { m_root.getNode("Nothing"); }, "Invalid Node 'Nothing'"},
      {[&] { m_root.getDbl("Sub/Name"); }, "Invalid Double 'Sub/Name'"},
      {[&] { m_root.getSimple<Point>("Flag"); }, "Invalid Simple 'Flag'"},
      {[&] { m_root.getFileName("Sub/Name"); }, "Invalid File 'Sub/Name'"},
  };
  for (const Case& c : cases)
    EXPECT_DEATH(c.call(), std::string("Internal program error: ") + c.message) << c.message;
}
