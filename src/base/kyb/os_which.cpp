#include "kyb_os.h"

#include "kyb_file_info.h"
#include "kyb_init.h"

#include <QDir>
#include <QStringList>

namespace Kyb
{
namespace
{
QString firstExecutable(const QStringList& candidates)
{
  for (const QString& candidate : candidates)
    if (FileInfo(candidate).isExecutableFile())
      return candidate;
  return QString();
}

QString withoutDoubleSlashes(QString path)
{
  while (path.contains(QLatin1String("//")))
    path.replace(QLatin1String("//"), QLatin1String("/"));
  return path;
}
} // namespace

// The program name is taken as given; no extension is added. Empty PATH items
// are kept and give the program below the root.
QString OS::which(const QString& program)
{
  if (QDir::isAbsolutePath(program))
    return FileInfo(program).isExecutableFile() ? program : QString();
  QString path;
  if (!getEnv(QStringLiteral("PATH"), &path))
    return QString();
  QStringList candidates;
  for (const QString& directory : convertSeparatorsToUnix(path).split(QDir::listSeparator()))
    candidates << directory + "/" + program;
  candidates << KybInit::getSoftwareDirectory() + "/bin/" + program;
  return withoutDoubleSlashes(firstExecutable(candidates));
}

} // namespace Kyb
