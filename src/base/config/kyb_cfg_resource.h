#pragma once

#include "config_global.h"
#include "kyb_cfg_level.h"

#include <QString>
#include <QStringList>

#include <set>
#include <vector>

namespace Kyb::Cfg
{
// One level copy of a resource.
struct FileEntry
{
  Level level;
  QString fileName; // absolute
};

// A file to read from a directory resource.
struct DirectoryEntry
{
  Level level;
  QString filePath; // absolute
  QString name;     // the file name, without its last suffix when the directory has a suffix
};

// A directory or file below a resource's copy on one level.
struct LevelEntry
{
  bool isDirectory;
  QString absoluteFileName;
  QString relativeFileName;         // below the resource's relative name
  QString relativeFileNameInViewer; // below the resource's viewer name
};

// A configuration file or directory that exists on up to three levels. It
// registers itself in the registry, which owns it.
class KYBCONFIG_EXPORT Resource
{
public:
  explicit Resource(const QString& relativeFileName);
  Resource(const Resource&) = delete;
  Resource& operator=(const Resource&) = delete;
  virtual ~Resource();

  virtual void update() = 0;
  // Derived classes read or write their data from or to the level copies.
  virtual void syncFromDisk() {}
  virtual void syncToDisk() {}
  virtual std::vector<LevelEntry> getFilesFromLevel(Level level, bool viewer) const = 0;

  const QString& relativeFileName() const { return _relative_file_name; }
  const QString& description() const { return _description; }
  void setDescription(const QString& description) { _description = description; }
  const QString& relativeFileNameInViewer() const { return _relative_file_name_in_viewer; }
  void setRelativeFileNameInViewer(const QString& name) { _relative_file_name_in_viewer = name; }
  bool isLockedInViewer() const { return _locked_in_viewer; }
  void setLockedInViewer(bool locked) { _locked_in_viewer = locked; }

  // Turning these on cannot be undone by turning them off again.
  void setSystemLevelAlwaysSkipped(bool skipped);
  bool isSystemLevelAlwaysSkipped() const { return _system_level_always_skipped; }
  void setLockedIfInProfile(bool locked);
  bool isLockedIfInProfile() const { return _locked_if_in_profile; }

  bool isInProfile() const { return _in_profile; }
  bool isLocked() const { return _locked; }
  bool isSystemLevelSkipped() const;

protected:
  // The copies to read, in override order (system, profile, user).
  std::vector<FileEntry> getLoadItems() const;
  // Where the user's copy is written.
  QString getSaveItemName() const;
  // The copy of the resource, or of its viewer name, on one level; empty when
  // there is none (the system path is given whether it exists or not).
  QString levelPath(Level level, bool viewer) const;

private:
  QString _relative_file_name;
  QString _description;
  QString _relative_file_name_in_viewer;
  bool _locked_in_viewer = false;
  bool _system_level_always_skipped = false;
  bool _locked_if_in_profile = false;
  bool _system_level_skipped = false;
  bool _in_profile = false;
  bool _locked = false;
};

// A single configuration file.
class KYBCONFIG_EXPORT File : public Resource
{
public:
  explicit File(const QString& relativeFileName);
  ~File() override;

  void update() override {}
  std::vector<LevelEntry> getFilesFromLevel(Level level, bool viewer) const override;

  std::vector<FileEntry> getLoadFiles() const { return getLoadItems(); }
  QString getSaveFileName() const { return getSaveItemName(); }
};

// A directory of configuration files, such as templates or scripts. Names
// given to it never lead out of its level directories, and symbolic links to
// directories are never followed.
class KYBCONFIG_EXPORT Directory : public Resource
{
public:
  explicit Directory(const QString& relativeDirectoryName);
  ~Directory() override;

  // Takes over an older installation's copy once, when this version has none.
  void update() override;
  std::vector<LevelEntry> getFilesFromLevel(Level level, bool viewer) const override;

  const QString& suffix() const { return _suffix; }
  // Also sets the name filters: "*<suffix>", or none.
  void setSuffix(const QString& suffix);
  const QStringList& nameFilters() const { return _name_filters; }
  void setNameFilters(const QStringList& filters) { _name_filters = filters; }
  const QString& obsoleteDirName() const { return _obsolete_dir_name; }
  void setObsoleteDirName(const QString& dir) { _obsolete_dir_name = dir; }

  QString getSaveDirName() const { return getSaveItemName(); }
  // Empty for a name that is absolute or leads out of the directory.
  QString getSaveFileName(const QString& name) const;
  // The first of "<name><suffix>", "<name> (1)<suffix>", ... not yet present.
  QString getSaveFileNameSuggestion(const QString& name) const;
  std::vector<DirectoryEntry> getLoadFiles() const;

  // Empty for an unknown level and for names that lead out of the directory.
  void convertToAbsoluteFileName(const QString& relativeName, Level level, QString& absoluteName) const;
  // Only names below the system or user copy convert; the outputs are left
  // unchanged otherwise.
  bool convertFromAbsoluteFileName(const QString& absoluteName, QString& relativeName, Level& level) const;

private:
  QString _suffix;
  QString _obsolete_dir_name;
  QStringList _name_filters;
  bool _updated = false;
};

// User-level files that are no registered resource, such as the main
// configuration file.
class KYBCONFIG_EXPORT UserFile
{
public:
  UserFile() = delete;
  // This version's copy, else the newest older version's; empty when none.
  static QString getLoadFileName(const QString& name);
  static QString getSaveFileName(const QString& name);
};

// The process-wide registry of resources; it owns them.
class KYBCONFIG_EXPORT ResourceContainer
{
public:
  using const_iterator = std::vector<Resource*>::const_iterator;

  static void initialize();
  static void deinitialize();
  static ResourceContainer* instance() { return _instance; }

  ResourceContainer(const ResourceContainer&) = delete;
  ResourceContainer& operator=(const ResourceContainer&) = delete;

  void registerResource(Resource* resource);
  Resource* getResource(const QString& relativeName) const;
  Resource* getViewerResource(const QString& viewerName) const;
  const_iterator begin() const { return _resources.begin(); }
  const_iterator end() const { return _resources.end(); }

  void update();
  bool isUpToDate() const { return _up_to_date; }
  void syncFromDisk();
  void syncToDisk();

  void setSystemLevelSkippedForResources(const std::vector<QString>& relativeNames);
  bool isSystemLevelSkippedForResource(const Resource* resource) const;

private:
  ResourceContainer() = default;
  ~ResourceContainer();

  std::vector<Resource*> _resources;
  std::set<QString> _system_level_skipped;
  bool _up_to_date = false;
  static ResourceContainer* _instance;
};
} // namespace Kyb::Cfg
