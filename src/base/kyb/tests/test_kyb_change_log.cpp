#include "kyb_change_log.h"

#include <QStringList>
#include <gtest/gtest.h>

using Kyb::ChangeLog::Log;
using Kyb::ChangeLog::LogEntry;
using Kyb::ChangeLog::VersionNumber;

namespace
{
// Libraries offer public factories in their own entry class; so does this test.
struct Entry : LogEntry
{
  using LogEntry::elementCreated;
  using LogEntry::elementRemoved;
  using LogEntry::elementRenamed;
  using LogEntry::elementSemantics;
};

VersionNumber v(const char* text)
{
  return VersionNumber::fromString(text);
}

const QString tokens = QStringLiteral("Tokens");
} // namespace

TEST(ChangeLogVersion, ParsingAndText)
{
  EXPECT_EQ(v("v6.2.0-1234").toString(), QStringLiteral("v6.2.0-1234"));
  EXPECT_EQ(v("v6.2.0"), VersionNumber::invalidVersion());
  EXPECT_EQ(v("6.2.0-1"), VersionNumber::invalidVersion());
  EXPECT_EQ(v(""), VersionNumber::invalidVersion());
  EXPECT_EQ(v("v6.2.0-7 beta"), VersionNumber::version620(7));
  EXPECT_EQ(VersionNumber::invalidVersion().toString(), QStringLiteral("v0.0.0-0"));
  EXPECT_EQ(VersionNumber::version(VersionNumber::V611, 3).toString(), QStringLiteral("v6.1.1-3"));
  EXPECT_EQ(VersionNumber::version(VersionNumber::V610, 1), VersionNumber::version610(1));
  EXPECT_EQ(VersionNumber::version(VersionNumber::V700, 0).toString(), QStringLiteral("v7.0.0-0"));
  EXPECT_EQ(VersionNumber::version(static_cast<VersionNumber::Version_t>(4), 3), VersionNumber::invalidVersion());
}

TEST(ChangeLogVersion, Order)
{
  EXPECT_TRUE(v("v6.1.1-0") < v("v6.2.0-0"));
  EXPECT_TRUE(v("v6.2.0-5") < v("v6.2.0-10"));
  EXPECT_TRUE(v("v6.10.0-0") < v("v7.0.0-0"));
  EXPECT_FALSE(v("v6.2.0-5") < v("v6.2.0-5"));
  EXPECT_FALSE(v("v6.2.1-0") < v("v6.2.0-9"));
  EXPECT_FALSE(v("v6.2.0-5") == v("v6.2.0-6"));
}

TEST(ChangeLogEntry, Sentences)
{
  const VersionNumber version = VersionNumber::version620(0);
  EXPECT_EQ(Entry::elementRenamed(tokens, version, "b", "a").getHtmlText(),
            QStringLiteral("<code class=\"token\">a</code> renamed to <code class=\"token\">b</code>."));
  EXPECT_EQ(Entry::elementCreated(tokens, version, "x").getHtmlText(),
            QStringLiteral("new <code class=\"token\">x</code>."));
  EXPECT_EQ(Entry::elementRemoved(tokens, version, "x").getHtmlText(),
            QStringLiteral("removed <code class=\"token\">x</code>."));
  EXPECT_EQ(Entry::elementSemantics(tokens, version, "x", "Now in <b>mm</b>.").getHtmlText(),
            QStringLiteral("changed semantics of <code class=\"token\">x</code>. Now in <b>mm</b>."));
  // Names holding markers are inserted as they stand.
  EXPECT_EQ(Entry::elementRenamed(tokens, version, "%1", "%2").getHtmlText(),
            QStringLiteral("<code class=\"token\">%2</code> renamed to <code class=\"token\">%1</code>."));

  const LogEntry entry = Entry::elementRenamed(tokens, version, "b", "a");
  EXPECT_EQ(entry.getContext(), tokens);
  EXPECT_EQ(entry.getVersion(), version);
  EXPECT_EQ(entry.getType(), LogEntry::ElementRenamed);
  EXPECT_EQ(entry.getElement(), QStringLiteral("b"));
  EXPECT_EQ(entry.getRelatedElement(), QStringLiteral("a"));
  EXPECT_TRUE(entry.getDescription().isEmpty());

  const LogEntry empty;
  EXPECT_EQ(empty.getVersion(), VersionNumber::invalidVersion());
  EXPECT_EQ(empty.getType(), LogEntry::ElementCreated);
  EXPECT_TRUE(empty.getContext().isEmpty());
}

TEST(ChangeLogLog, ByVersion)
{
  Log log;
  log.addEntry(Entry::elementCreated("B", v("v6.2.0-0"), "y"))
      .addEntry(Entry::elementCreated("A", v("v6.2.0-0"), "x"))
      .addEntry(Entry::elementRemoved("A", v("v6.1.0-0"), "z"));
  EXPECT_EQ(log.transformToHtml(Log::ByVersion),
            QStringLiteral("<h3 class=\"history\">v6.1.0-0</h3>\n"
                           "<h4 class=\"history\">A</h4>\n"
                           "<ul>\n<li><span class=\"version\">v6.1.0-0:</span> removed <code class=\"token\">z</code>."
                           "</li>\n</ul>\n"
                           "<h3 class=\"history\">v6.2.0-0</h3>\n"
                           "<h4 class=\"history\">A</h4>\n"
                           "<ul>\n<li><span class=\"version\">v6.2.0-0:</span> new <code class=\"token\">x</code>."
                           "</li>\n</ul>\n"
                           "<h4 class=\"history\">B</h4>\n"
                           "<ul>\n<li><span class=\"version\">v6.2.0-0:</span> new <code class=\"token\">y</code>."
                           "</li>\n</ul>\n"));
}

TEST(ChangeLogLog, ByContextOrdersAndDropsDuplicates)
{
  const VersionNumber v620 = v("v6.2.0-0");
  Log log;
  log.addEntry(Entry::elementSemantics(tokens, v620, "b", "first"))
      .addEntry(Entry::elementSemantics(tokens, v620, "b", "second"))
      .addEntry(Entry::elementCreated(tokens, v620, "b"))
      .addEntry(Entry::elementCreated(tokens, v620, "a"))
      .addEntry(Entry::elementCreated(tokens, v("v6.1.0-0"), "c"));
  EXPECT_EQ(log.transformToHtml(Log::ByContext),
            QStringLiteral("<h3 class=\"history\">Tokens</h3>\n<ul>\n"
                           "<li><span class=\"version\">v6.1.0-0:</span> new <code class=\"token\">c</code>.</li>\n"
                           "<li><span class=\"version\">v6.2.0-0:</span> new <code class=\"token\">a</code>.</li>\n"
                           "<li><span class=\"version\">v6.2.0-0:</span> new <code class=\"token\">b</code>.</li>\n"
                           "<li><span class=\"version\">v6.2.0-0:</span> changed semantics of "
                           "<code class=\"token\">b</code>. first</li>\n"
                           "</ul>\n"));
}

TEST(ChangeLogLog, AddLogEmptyLogAndUnknownGrouping)
{
  Log log;
  EXPECT_TRUE(log.transformToHtml(Log::ByVersion).isEmpty());
  EXPECT_TRUE(log.transformToHtml(Log::ByContext).isEmpty());

  Log other;
  other.addEntry(Entry::elementCreated(tokens, v("v6.2.0-0"), "a"))
      .addEntry(Entry::elementCreated(tokens, v("v6.2.0-0"), "b"));
  log.addEntry(Entry::elementRemoved(tokens, v("v6.2.0-0"), "z")).addLog(other).addLog(log);
  QStringList order;
  for (const LogEntry& entry : log)
    order << entry.getElement();
  EXPECT_EQ(order, QStringList({"z", "a", "b", "z", "a", "b"}));
  EXPECT_TRUE(log.transformToHtml(static_cast<Log::Grouping_t>(2)).isEmpty());

  const Log copy = log;
  EXPECT_EQ(copy.transformToHtml(Log::ByVersion), log.transformToHtml(Log::ByVersion));
}
