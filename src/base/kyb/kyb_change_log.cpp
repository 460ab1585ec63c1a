#include "kyb_change_log.h"

#include "kyb_translator.h"

#include <cstdio>
#include <map>
#include <tuple>

namespace Kyb::ChangeLog
{
namespace
{
QString code(const QString& element)
{
  return QStringLiteral("<code class=\"token\">") + element + QStringLiteral("</code>");
}

QString sentence(const char* sourceText)
{
  return translate("KybChangeLog", sourceText);
}

QString heading(int level, const QString& text)
{
  const QString levelText = QString::number(level);
  return QStringLiteral("<h%1 class=\"history\">%2</h%3>\n").arg(levelText, text, levelText);
}

using EntryList = std::vector<const LogEntry*>;

// One list item per distinct version, type and element; the first in log order wins.
QString entryList(const EntryList& entries)
{
  using Key = std::tuple<VersionNumber, LogEntry::Type_t, QString>;
  std::map<Key, const LogEntry*> ordered;
  for (const LogEntry* entry : entries)
    ordered.try_emplace(Key(entry->getVersion(), entry->getType(), entry->getElement()), entry);

  QString html = QStringLiteral("<ul>\n");
  for (const auto& [key, entry] : ordered)
  {
    html += QStringLiteral("<li><span class=\"version\">%1:</span> %2</li>\n")
                .arg(entry->getVersion().toString(), entry->getHtmlText());
  }
  return html + QStringLiteral("</ul>\n");
}

// Entries grouped by context, contexts in ascending order.
std::map<QString, EntryList> byContext(const EntryList& entries)
{
  std::map<QString, EntryList> groups;
  for (const LogEntry* entry : entries)
    groups[entry->getContext()].push_back(entry);
  return groups;
}
} // namespace

// ============================================================ VersionNumber

VersionNumber::VersionNumber(std::uint32_t major, std::uint32_t minor, std::uint32_t revision, std::uint32_t build)
    : m_major(major),
      m_minor(minor),
      m_revision(revision),
      m_build(build)
{}

VersionNumber VersionNumber::version(const Version_t& release, unsigned int build)
{
  switch (release)
  {
  case V610:
    return VersionNumber(6, 1, 0, build);
  case V611:
    return VersionNumber(6, 1, 1, build);
  case V620:
    return VersionNumber(6, 2, 0, build);
  case V700:
    return VersionNumber(7, 0, 0, build);
  }
  return invalidVersion();
}

VersionNumber VersionNumber::fromString(const char* text)
{
  unsigned int major, minor, revision, build;
  if (std::sscanf(text, "v%u.%u.%u-%u%*s", &major, &minor, &revision, &build) != 4)
    return invalidVersion();
  return VersionNumber(major, minor, revision, build);
}

QString VersionNumber::toString() const
{
  return QStringLiteral("v%1.%2.%3-%4")
      .arg(QString::number(m_major), QString::number(m_minor), QString::number(m_revision), QString::number(m_build));
}

bool VersionNumber::operator<(const VersionNumber& other) const
{
  return std::tie(m_major, m_minor, m_revision, m_build) <
         std::tie(other.m_major, other.m_minor, other.m_revision, other.m_build);
}

bool VersionNumber::operator==(const VersionNumber& other) const
{
  return std::tie(m_major, m_minor, m_revision, m_build) ==
         std::tie(other.m_major, other.m_minor, other.m_revision, other.m_build);
}

// ============================================================ LogEntry

LogEntry::LogEntry() : m_version(VersionNumber::invalidVersion()), m_type(ElementCreated) {}

LogEntry::LogEntry(const QString& context, const VersionNumber& version, const QString& element, Type_t type,
                   const QString& relatedElement, const QString& description)
    : m_context(context),
      m_version(version),
      m_element(element),
      m_type(type),
      m_relatedElement(relatedElement),
      m_description(description)
{}

LogEntry::LogEntry(const LogEntry&) = default;
LogEntry& LogEntry::operator=(const LogEntry&) = default;
LogEntry::~LogEntry() = default;

LogEntry LogEntry::elementCreated(const QString& context, const VersionNumber& version, const QString& element)
{
  return LogEntry(context, version, element, ElementCreated, QString(), QString());
}

LogEntry LogEntry::elementRenamed(const QString& context, const VersionNumber& version, const QString& element,
                                  const QString& relatedElement)
{
  return LogEntry(context, version, element, ElementRenamed, relatedElement, QString());
}

LogEntry LogEntry::elementRemoved(const QString& context, const VersionNumber& version, const QString& element)
{
  return LogEntry(context, version, element, ElementRemoved, QString(), QString());
}

LogEntry LogEntry::elementSemantics(const QString& context, const VersionNumber& version, const QString& element,
                                    const QString& description)
{
  return LogEntry(context, version, element, ElementSemantics, QString(), description);
}

QString LogEntry::getHtmlText() const
{
  QString html;
  switch (m_type)
  {
  case ElementCreated:
    html = sentence("new %1.").arg(code(m_element));
    break;
  case ElementRenamed:
    html = sentence("%1 renamed to %2.").arg(code(m_relatedElement), code(m_element));
    break;
  case ElementRemoved:
    html = sentence("removed %1.").arg(code(m_element));
    break;
  case ElementSemantics:
    html = sentence("changed semantics of %1.").arg(code(m_element));
    break;
  }
  if (!m_description.isEmpty())
    html += QLatin1Char(' ') + m_description;
  return html;
}

// ============================================================ Log

Log::Log() = default;
Log::Log(const Log&) = default;
Log& Log::operator=(const Log&) = default;
Log::~Log() = default;

Log& Log::addEntry(const LogEntry& entry)
{
  m_entries.push_back(entry);
  return *this;
}

Log& Log::addLog(const Log& other)
{
  // Copied first: the other log may be this one.
  const Entries added = other.m_entries;
  m_entries.insert(m_entries.end(), added.begin(), added.end());
  return *this;
}

QString Log::transformToHtml(Grouping_t grouping) const
{
  EntryList all;
  for (const LogEntry& entry : m_entries)
    all.push_back(&entry);

  QString html;
  if (grouping == ByVersion)
  {
    std::map<VersionNumber, EntryList> versions;
    for (const LogEntry* entry : all)
      versions[entry->getVersion()].push_back(entry);
    for (const auto& [version, entries] : versions)
    {
      html += heading(3, version.toString());
      for (const auto& [context, contextEntries] : byContext(entries))
        html += heading(4, context) + entryList(contextEntries);
    }
  }
  else if (grouping == ByContext)
  {
    for (const auto& [context, entries] : byContext(all))
      html += heading(3, context) + entryList(entries);
  }
  return html;
}

} // namespace Kyb::ChangeLog
