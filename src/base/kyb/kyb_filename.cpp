#include "kyb_filename.h"

#include "kyb_os.h"
#include "kyb_time.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <limits>
#include <sys/stat.h>

namespace Kyb::Filename
{
namespace
{
bool isAsciiLetter(QChar c)
{
  return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

// A Windows drive prefix such as "C:".
bool startsWithDrive(const QString& text)
{
  return text.size() > 1 && isAsciiLetter(text[0]) && text[1] == QLatin1Char(':');
}

QString toSlashes(QString text)
{
  return text.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

// Removes "/." and "/<name>/.." steps, leaving names that merely begin with '.'.
QString resolveDots(QString path)
{
  qsizetype p = 0;
  while ((p = path.indexOf(QStringLiteral("/."), p)) >= 0)
  {
    const qsizetype after = p + 2;
    const auto endsStepAt = [&path](qsizetype i) { return i == path.size() || path[i] == QLatin1Char('/'); };
    if (endsStepAt(after))
    {
      path.remove(p, 2);
    }
    else if (path[after] == QLatin1Char('.') && endsStepAt(after + 1))
    {
      qsizetype from = p > 0 ? path.lastIndexOf(QLatin1Char('/'), p - 1) : -1;
      if (from < 0)
        from = p;
      path.remove(from, after + 1 - from);
      p = from;
    }
    else
    {
      p = after;
    }
  }
  return path;
}

// Seconds since 1970 as stored in a Time; earlier and later instants are clamped.
std::uint32_t clampedSeconds(qint64 seconds)
{
  if (seconds < 0)
    return 0;
  return std::uint32_t(std::min<qint64>(seconds, std::numeric_limits<std::uint32_t>::max()));
}
} // namespace

Name::Name(const QString& fileName)
{
  parseFilename(fileName);
}

Name::~Name() = default;

void Name::setDirectory(const QString& directory)
{
  m_directory = toSlashes(directory);
  if (m_directory.endsWith(QLatin1Char('/')))
    m_directory.chop(1);
}

void Name::setBaseName(const QString& baseName)
{
  m_baseName = baseName;
}

void Name::setExtension(const QString& extension)
{
  m_extension = extension;
}

QString Name::getDirectory() const
{
  return m_directory;
}

QString Name::getBaseName() const
{
  return m_baseName;
}

QString Name::getExtension() const
{
  return m_extension;
}

void Name::parseFilename(const QString& fileName)
{
  const QString text = toSlashes(fileName);
  QString rest;
  const qsizetype slash = text.lastIndexOf(QLatin1Char('/'));
  if (slash >= 0)
  {
    setDirectory(text.left(slash));
    rest = text.mid(slash + 1);
  }
  else if (startsWithDrive(text))
  {
    setDirectory(text.left(2));
    rest = text.mid(2);
  }
  else
  {
    setDirectory(QStringLiteral("."));
    rest = text;
  }

  const qsizetype dot = rest.lastIndexOf(QLatin1Char('.'));
  if (dot < 0 || dot == rest.size() - 1)
  {
    setExtension(QString());
    setBaseName(rest);
  }
  else
  {
    setExtension(rest.mid(dot));
    setBaseName(rest.left(dot));
  }
}

void Name::setFileName(const QString& fileName)
{
  parseFilename(getDirectory() + QLatin1Char('/') + fileName);
}

QString Name::getFileName() const
{
  return getBaseName() + getExtension();
}

QString Name::getFullName() const
{
  return getDirectory() + QLatin1Char('/') + getFileName();
}

QString Name::getAbsoluteDirectory() const
{
  const QString directory = getDirectory();
  if (directory.isEmpty())
    return QString();
  if (QDir::isAbsolutePath(directory) || startsWithDrive(directory))
    return resolveDots(directory);
  return resolveDots(QDir::currentPath() + QLatin1Char('/') + directory);
}

bool Name::exists() const
{
  struct ::stat status;
  return OS::stat(getFullName(), &status) == 0;
}

bool Name::getCreationTime(Time* creationTime) const
{
  struct ::stat status;
  if (OS::stat(getFullName(), &status) != 0)
    return false;
  if (creationTime)
  {
    // Linux's st_ctime is the inode change time; the birth time is the creation
    // time where the file system records it.
    const QFileInfo info(getFullName());
    const QDateTime born = info.birthTime();
    const QDateTime created = born.isValid() ? born : info.lastModified();
    *creationTime = Time(clampedSeconds(created.toSecsSinceEpoch()), 0);
  }
  return true;
}

QString Name::stripElementName(const QString& text)
{
  const bool isPath = (text.size() > 1 && text[0] == QLatin1Char('/')) || startsWithDrive(text);
  return isPath ? Name(text).getFileName() : text;
}

QString Name::stripElementPath(const QString& text)
{
  if (text.startsWith(QStringLiteral("//")) || startsWithDrive(text))
    return Name(text).getDirectory().replace(QLatin1Char('/'), QLatin1Char('\\'));
  if (text.startsWith(QLatin1Char('/')))
    return Name(text).getDirectory();
  return QStringLiteral(".");
}

NameWithNumber::NameWithNumber(const QString& fileName, int digits) : m_digits(digits)
{
  parseFilename(fileName);
}

void NameWithNumber::setBaseName(const QString& baseName)
{
  qsizetype runStart = baseName.size();
  while (runStart > 0 && baseName[runStart - 1] >= QLatin1Char('0') && baseName[runStart - 1] <= QLatin1Char('9'))
    --runStart;
  const QString run = baseName.mid(runStart);
  if (run.isEmpty())
  {
    Name::setBaseName(QString());
    m_number = 0;
    m_correct = false;
    return;
  }

  Name::setBaseName(baseName.left(runStart));
  if (m_digits < 0)
    m_digits = int(run.size());
  bool fits = false;
  const std::uint32_t value = run.toUInt(&fits, 10);
  m_number = m_firstNumber = fits ? value : 0;
  m_correct = true;
}

QString NameWithNumber::getBaseName() const
{
  const int width = m_digits < 0 ? 0 : m_digits;
  const QString number = QString::number(m_number);
  return getBaseNameNoNumber() + (width < 2 ? number : number.rightJustified(width, QLatin1Char('0')));
}

} // namespace Kyb::Filename
