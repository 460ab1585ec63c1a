#pragma once

#include "config_global.h"

#include <QString>
#include <QStringList>

#include <map>
#include <set>

class QXmlStreamReader;

namespace Kyb::Cfg
{
// The profile control file "<application>_profile.dat": which configuration
// files a profile brings, which user copies are locked, which system copies
// are ignored, and which menu commands are hidden or added.
class KYBCONFIG_EXPORT ParsedProfile
{
public:
  using NameSet = std::set<QString>;
  // Position key ("command:", "menu:", "special_menu:" or "menu_start:" and a
  // name) to the commands added there, in order.
  using CommandMap = std::map<QString, QStringList>;

  ParsedProfile();
  ~ParsedProfile();

  // Empties every list first; an empty name reads an empty profile.
  bool loadProfile(const QString& fileName);
  // Replaces the file only when the whole text was written.
  bool saveProfile(const QString& fileName) const;
  const QString& errorString() const { return _error; }

  bool isCommandHidden(const QString& command) const { return _hide_commands.count(command) != 0; }
  void getCommandsAfterCommand(const QString& name, QStringList& commands) const;
  void getCommandsAfterMenu(const QString& name, QStringList& commands) const;
  void getCommandsAfterSpecialMenu(const QString& name, QStringList& commands) const;
  void getCommandsAtMenuStart(const QString& name, QStringList& commands) const;

  // The lists, for the administrator who prepares a profile.
  NameSet& skipSystemLevelFiles() { return _skip_system_level_files; }
  NameSet& includeFiles() { return _include_files; }
  NameSet& lockFiles() { return _lock_files; }
  NameSet& hideCommands() { return _hide_commands; }
  CommandMap& addCommands() { return _add_commands; }
  const NameSet& skipSystemLevelFiles() const { return _skip_system_level_files; }
  const NameSet& includeFiles() const { return _include_files; }
  const NameSet& lockFiles() const { return _lock_files; }
  const NameSet& hideCommands() const { return _hide_commands; }
  const CommandMap& addCommands() const { return _add_commands; }

private:
  void clear();
  void getCommandsAfter(const QString& key, QStringList& commands) const;
  // Reads the document element's content; false when the document is not
  // well-formed or its element is no "profile".
  bool parseProfileFile(QXmlStreamReader& xml);
  static void parseListFragment(QXmlStreamReader& xml, const QString& childName, NameSet& names);
  static void parseMapFragment(QXmlStreamReader& xml, CommandMap& commands);
  static QString listFragment(const QString& tag, const QString& childTag, const NameSet& names);
  static QString mapFragment(const CommandMap& commands);

  NameSet _skip_system_level_files;
  NameSet _include_files;
  NameSet _lock_files;
  NameSet _hide_commands;
  CommandMap _add_commands;
  QString _error;
};

// The user's profile, read once from the profile level. It exists only when
// a profile directory is set.
class KYBCONFIG_EXPORT Profile : public ParsedProfile
{
public:
  static void initialize();
  static void deinitialize();
  static Profile* instance() { return _instance; }

  bool isSystemLevelSkipped(const QString& relativeName) const
  {
    return skipSystemLevelFiles().count(relativeName) != 0;
  }
  bool isFileInProfile(const QString& relativeName) const { return includeFiles().count(relativeName) != 0; }
  bool isFileLocked(const QString& relativeName) const { return lockFiles().count(relativeName) != 0; }

private:
  Profile() = default;
  static Profile* _instance;
};

// The profile an administrator prepares, read from the user level.
class KYBCONFIG_EXPORT AdministrationProfile : public ParsedProfile
{
public:
  static void initialize();
  static void deinitialize();
  static AdministrationProfile* instance() { return _instance; }

  void reload();

private:
  AdministrationProfile() = default;
  static AdministrationProfile* _instance;
};

// The control file's name: the application's name and "_profile.dat".
KYBCONFIG_EXPORT QString profileControlFileName();
} // namespace Kyb::Cfg
