#include "kyb_cfg_resource.h"

#include "kyb_cfg_profile.h"
#include "kyb_error.h"
#include "kyb_init.h"
#include "kyb_os.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>

namespace Kyb::Cfg
{
namespace
{
constexpr QDir::SortFlags BY_NAME = QDir::Name | QDir::IgnoreCase;
constexpr QDir::Filters FILES = QDir::Files | QDir::Readable | QDir::Hidden;

QString systemPath(const QString& name)
{
  return KybInit::getSoftwareDirectory() + QStringLiteral("/config/") + name;
}

// Subdirectories of a directory, without symbolic links, which could lead
// out of the tree or round in a loop.
QFileInfoList subdirectories(const QString& path, QDir::Filters extra = {})
{
  QFileInfoList dirs = QDir(path).entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | extra, BY_NAME);
  dirs.erase(std::remove_if(dirs.begin(), dirs.end(), [](const QFileInfo& dir) { return dir.isSymLink(); }),
             dirs.end());
  return dirs;
}

QFileInfoList files(const QString& path, const QStringList& nameFilters)
{
  return QDir(path).entryInfoList(nameFilters, FILES, BY_NAME);
}

// "<dir>/<name>" when the name stays inside the directory, else empty.
QString joinInside(const QString& dir, const QString& name)
{
  if (dir.isEmpty() || name.isEmpty() || QDir::isAbsolutePath(name))
    return QString();
  if (name.split(u'/').contains(QStringLiteral("..")))
    return QString();
  return dir + u'/' + name;
}

// Copies a tree; every file and directory must arrive.
bool copyTree(const QString& source, const QString& target)
{
  bool complete = true;
  for (const QFileInfo& file : QDir(source).entryInfoList(QDir::Files | QDir::Hidden | QDir::System))
    complete = OS::copyFile(file.filePath(), target + u'/' + file.fileName()) && complete;
  for (const QFileInfo& dir : subdirectories(source))
  {
    const QString targetDir = target + u'/' + dir.fileName();
    complete = OS::mkdir(targetDir) && copyTree(dir.filePath(), targetDir) && complete;
  }
  return complete;
}

// Builds the copy beside the target and moves it into place only when it is
// complete, so that a failed take-over is tried again at the next start.
bool copyTreeInto(const QString& source, const QString& target)
{
  const QFileInfo targetInfo(target);
  if (!QDir().mkpath(targetInfo.path()))
    return false;
  QTemporaryDir staging(targetInfo.path() + QStringLiteral("/.") + targetInfo.fileName() + QStringLiteral("-XXXXXX"));
  if (!staging.isValid())
    return false;
  if (!source.isEmpty() && !copyTree(source, staging.path()))
    return false;
  if (!OS::rename(staging.path(), target))
    return false;
  staging.setAutoRemove(false);
  return true;
}
} // namespace

// ---------------------------------------------------------------- Resource

Resource::Resource(const QString& relativeFileName) : _relative_file_name(relativeFileName)
{
  ResourceContainer* registry = ResourceContainer::instance();
  if (!registry)
    KYB_PROG_ERROR("Not initialized");
  registry->registerResource(this);
  if (const Profile* profile = Profile::instance())
  {
    _system_level_skipped = profile->isSystemLevelSkipped(relativeFileName);
    _in_profile = profile->isFileInProfile(relativeFileName);
    _locked = profile->isFileLocked(relativeFileName);
  }
}

Resource::~Resource() = default;

void Resource::setSystemLevelAlwaysSkipped(bool skipped)
{
  _system_level_always_skipped = skipped;
  if (skipped)
    _system_level_skipped = true;
}

void Resource::setLockedIfInProfile(bool locked)
{
  _locked_if_in_profile = locked;
  if (locked && _in_profile)
    _locked = true;
}

bool Resource::isSystemLevelSkipped() const
{
  const ResourceContainer* registry = ResourceContainer::instance();
  return _system_level_skipped || (registry && registry->isSystemLevelSkippedForResource(this));
}

std::vector<FileEntry> Resource::getLoadItems() const
{
  const ResourceContainer* registry = ResourceContainer::instance();
  if (!registry || !registry->isUpToDate())
    KYB_PROG_ERROR("Not allowed before cfg is loaded");
  std::vector<FileEntry> items;
  const QString system = systemPath(_relative_file_name);
  if (!isSystemLevelSkipped() && QFileInfo::exists(system))
    items.push_back({SYSTEM_LEVEL, system});
  if (_in_profile)
  {
    const QString profile = KybInit::getProfileConfigName(_relative_file_name);
    if (!profile.isEmpty())
      items.push_back({PROFILE_LEVEL, profile});
  }
  if (!_locked)
  {
    const QString user = KybInit::getVersionConfigName(_relative_file_name);
    if (!user.isEmpty())
      items.push_back({USER_LEVEL, user});
  }
  return items;
}

QString Resource::getSaveItemName() const
{
  return KybInit::createVersionConfigName(_relative_file_name);
}

QString Resource::levelPath(Level level, bool viewer) const
{
  const QString& name = viewer ? _relative_file_name_in_viewer : _relative_file_name;
  switch (level)
  {
  case SYSTEM_LEVEL:
    return systemPath(name);
  case PROFILE_LEVEL:
    return KybInit::getProfileConfigName(name);
  case USER_LEVEL:
    return KybInit::getVersionConfigName(name);
  }
  return QString();
}

// ---------------------------------------------------------------- File

File::File(const QString& relativeFileName) : Resource(relativeFileName) {}

File::~File() = default;

std::vector<LevelEntry> File::getFilesFromLevel(Level level, bool viewer) const
{
  const QString path = levelPath(level, viewer);
  if (path.isEmpty())
    return {};
  return {{false, path, relativeFileName(), relativeFileNameInViewer()}};
}

// ---------------------------------------------------------------- Directory

Directory::Directory(const QString& relativeDirectoryName) : Resource(relativeDirectoryName) {}

Directory::~Directory() = default;

void Directory::setSuffix(const QString& suffix)
{
  _suffix = suffix;
  _name_filters = suffix.isEmpty() ? QStringList() : QStringList(u'*' + suffix);
}

QString Directory::getSaveFileName(const QString& name) const
{
  return joinInside(getSaveDirName(), name + _suffix);
}

QString Directory::getSaveFileNameSuggestion(const QString& name) const
{
  const QString dir = getSaveDirName();
  QString candidate = joinInside(dir, name + _suffix);
  for (int n = 1; !candidate.isEmpty() && QFileInfo::exists(candidate); ++n)
    candidate = joinInside(dir, name + QStringLiteral(" (%1)").arg(n) + _suffix);
  return candidate;
}

std::vector<DirectoryEntry> Directory::getLoadFiles() const
{
  std::vector<DirectoryEntry> entries;
  for (const FileEntry& item : getLoadItems())
    for (const QFileInfo& file : files(item.fileName, _name_filters))
      entries.push_back({item.level, file.filePath(), _suffix.isEmpty() ? file.fileName() : file.completeBaseName()});
  return entries;
}

// Depth first; of one directory, the subdirectories come before the files,
// and a directory's own entry before its content.
std::vector<LevelEntry> Directory::getFilesFromLevel(Level level, bool viewer) const
{
  const QString base = levelPath(level, viewer);
  if (base.isEmpty())
    return {};
  struct Pending
  {
    QString absolute, relative, viewerRelative;
  };
  std::vector<Pending> pending{{base, relativeFileName(), relativeFileNameInViewer()}};
  std::vector<LevelEntry> entries;
  while (!pending.empty())
  {
    const Pending dir = pending.back();
    pending.pop_back();
    const auto child = [&dir](const QFileInfo& info) {
      const QString name = u'/' + info.fileName();
      return Pending{info.filePath(), dir.relative + name, dir.viewerRelative + name};
    };
    for (const QFileInfo& sub : subdirectories(dir.absolute, QDir::Readable))
    {
      const Pending next = child(sub);
      pending.push_back(next);
      entries.push_back({true, next.absolute, next.relative, next.viewerRelative});
    }
    for (const QFileInfo& file : files(dir.absolute, _name_filters))
    {
      const Pending next = child(file);
      entries.push_back({false, next.absolute, next.relative, next.viewerRelative});
    }
  }
  return entries;
}

void Directory::convertToAbsoluteFileName(const QString& relativeName, Level level, QString& absoluteName) const
{
  QString dir;
  if (level == SYSTEM_LEVEL)
    dir = systemPath(relativeFileName());
  else if (level == PROFILE_LEVEL)
    dir = KybInit::getProfileConfigName(relativeFileName());
  else if (level == USER_LEVEL)
    dir = KybInit::getVersionConfigName(relativeFileName());
  absoluteName = joinInside(dir, relativeName);
}

bool Directory::convertFromAbsoluteFileName(const QString& absoluteName, QString& relativeName, Level& level) const
{
  // Cleaned first, so that "<dir>/../x" does not pass for a name below <dir>.
  const QString name = QDir::cleanPath(absoluteName);
  const std::pair<QString, Level> dirs[] = {{systemPath(relativeFileName()), SYSTEM_LEVEL},
                                            {KybInit::getVersionConfigName(relativeFileName()), USER_LEVEL}};
  for (const auto& [dir, dirLevel] : dirs)
  {
    const QString prefix = dir + u'/';
    if (dir.isEmpty() || !name.startsWith(prefix))
      continue;
    relativeName = name.mid(prefix.size());
    level = dirLevel;
    return true;
  }
  return false;
}

void Directory::update()
{
  if (_updated)
    return;
  _updated = true;
  const QString target = getSaveDirName();
  if (QFileInfo::exists(target))
    return;
  QString source = KybInit::getVersionConfigName(relativeFileName());
  if (source.isEmpty() && !_obsolete_dir_name.isEmpty() && QFileInfo(_obsolete_dir_name).isDir())
    source = _obsolete_dir_name;
  if (!copyTreeInto(source, target))
  {
    OutputErrorLog log(true);
    log << "cannot take over configuration directory " << QDir::toNativeSeparators(source) << " into "
        << QDir::toNativeSeparators(target) << END_LOG;
  }
}

// ---------------------------------------------------------------- UserFile

QString UserFile::getLoadFileName(const QString& name)
{
  return KybInit::getVersionConfigName(name);
}

QString UserFile::getSaveFileName(const QString& name)
{
  return KybInit::createVersionConfigName(name);
}

// ---------------------------------------------------------------- ResourceContainer

ResourceContainer* ResourceContainer::_instance = nullptr;

void ResourceContainer::initialize()
{
  if (_instance)
    KYB_PROG_ERROR("Already initialized");
  _instance = new ResourceContainer;
}

void ResourceContainer::deinitialize()
{
  delete _instance;
  _instance = nullptr;
}

ResourceContainer::~ResourceContainer()
{
  for (Resource* resource : _resources)
    delete resource;
}

void ResourceContainer::registerResource(Resource* resource)
{
  if (getResource(resource->relativeFileName()))
    KYB_PROG_ERROR("Resource already registered");
  _resources.push_back(resource);
}

Resource* ResourceContainer::getResource(const QString& relativeName) const
{
  const auto found = std::find_if(_resources.begin(), _resources.end(),
                                  [&](const Resource* r) { return r->relativeFileName() == relativeName; });
  return found == _resources.end() ? nullptr : *found;
}

Resource* ResourceContainer::getViewerResource(const QString& viewerName) const
{
  const auto found = std::find_if(_resources.begin(), _resources.end(),
                                  [&](const Resource* r) { return r->relativeFileNameInViewer() == viewerName; });
  return found == _resources.end() ? nullptr : *found;
}

void ResourceContainer::update()
{
  for (Resource* resource : _resources)
    resource->update();
  _up_to_date = true;
}

void ResourceContainer::syncFromDisk()
{
  for (Resource* resource : _resources)
    resource->syncFromDisk();
}

void ResourceContainer::syncToDisk()
{
  for (Resource* resource : _resources)
    resource->syncToDisk();
}

void ResourceContainer::setSystemLevelSkippedForResources(const std::vector<QString>& relativeNames)
{
  _system_level_skipped = std::set<QString>(relativeNames.begin(), relativeNames.end());
  if (_up_to_date)
    syncFromDisk();
}

bool ResourceContainer::isSystemLevelSkippedForResource(const Resource* resource) const
{
  return _system_level_skipped.count(resource->relativeFileName()) != 0;
}
} // namespace Kyb::Cfg
