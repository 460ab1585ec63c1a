#pragma once

#include "kyb_global.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace Kyb::ChangeLog
{
// A software version major.minor.revision-build; 0.0.0-0 is invalid.
class KYB_EXPORT VersionNumber
{
public:
  // The released versions known to the system.
  enum Version_t : std::int32_t
  {
    V610 = 0,
    V611 = 1,
    V620 = 2,
    V700 = 3,
  };

  VersionNumber(const VersionNumber&) = default;
  VersionNumber& operator=(const VersionNumber&) = default;

  static VersionNumber invalidVersion() { return VersionNumber(0, 0, 0, 0); }
  // An unknown release gives the invalid version.
  static VersionNumber version(const Version_t& release, unsigned int build);
  static VersionNumber version610(unsigned int build) { return VersionNumber(6, 1, 0, build); }
  static VersionNumber version620(unsigned int build) { return VersionNumber(6, 2, 0, build); }
  // Reads "v6.2.0-1234", optionally followed by a word; otherwise invalid.
  static VersionNumber fromString(const char* text);

  // "v%1.%2.%3-%4"
  QString toString() const;

  bool operator<(const VersionNumber& other) const;
  bool operator==(const VersionNumber& other) const;

private:
  VersionNumber(std::uint32_t major, std::uint32_t minor, std::uint32_t revision, std::uint32_t build);

  std::uint32_t m_major;
  std::uint32_t m_minor;
  std::uint32_t m_revision;
  std::uint32_t m_build;
};

// One change of a named item (mostly a token) in a software version.
// Libraries derive their own entry classes with public factories.
class KYB_EXPORT LogEntry
{
public:
  enum Type_t : std::int32_t
  {
    ElementCreated = 0,
    ElementRenamed = 1,
    ElementRemoved = 2,
    ElementSemantics = 3, // changed meaning
  };

  LogEntry();
  LogEntry(const LogEntry&);
  LogEntry& operator=(const LogEntry&);
  ~LogEntry();

  const QString& getContext() const { return m_context; }
  const VersionNumber& getVersion() const { return m_version; }
  Type_t getType() const { return m_type; }
  const QString& getElement() const { return m_element; }
  // The old name of a renamed element.
  const QString& getRelatedElement() const { return m_relatedElement; }
  const QString& getDescription() const { return m_description; }

  // The entry's translated sentence as HTML, names in <code class="token">.
  QString getHtmlText() const;

protected:
  static LogEntry elementCreated(const QString& context, const VersionNumber& version, const QString& element);
  static LogEntry elementRenamed(const QString& context, const VersionNumber& version, const QString& element,
                                 const QString& relatedElement);
  static LogEntry elementRemoved(const QString& context, const VersionNumber& version, const QString& element);
  static LogEntry elementSemantics(const QString& context, const VersionNumber& version, const QString& element,
                                   const QString& description);

private:
  LogEntry(const QString& context, const VersionNumber& version, const QString& element, Type_t type,
           const QString& relatedElement, const QString& description);

  QString m_context;
  VersionNumber m_version;
  QString m_element;
  Type_t m_type;
  QString m_relatedElement;
  QString m_description;
};

// Entries in the order they were added, rendered as an HTML history.
class KYB_EXPORT Log
{
public:
  enum Grouping_t : std::int32_t
  {
    ByVersion = 0,
    ByContext = 1,
  };

  using Entries = std::vector<LogEntry>;

  Log();
  Log(const Log&);
  Log& operator=(const Log&);
  ~Log();

  Log& addEntry(const LogEntry& entry);
  Log& addLog(const Log& other);

  Entries::const_iterator begin() const { return m_entries.begin(); }
  Entries::const_iterator end() const { return m_entries.end(); }
  Entries::iterator begin() { return m_entries.begin(); }
  Entries::iterator end() { return m_entries.end(); }

  // Headings per version and context (ByVersion) or per context (ByContext);
  // entries of equal version, type and element are shown once.
  QString transformToHtml(Grouping_t grouping) const;

private:
  Entries m_entries;
};

} // namespace Kyb::ChangeLog
