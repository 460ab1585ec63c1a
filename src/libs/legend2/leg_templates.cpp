#include "leg_templates.h"

#include "leg_text_io.h"

#include <QFile>
#include <QSaveFile>

#include <sstream>

namespace Kyb::Legend2
{
namespace
{
constexpr unsigned int FILE_VERSION = 1;

// Writes a temporary file beside the target and renames it over the target
// only after everything was written and synced.
bool writeAtomically(const QString& fileName, const std::string& content)
{
  QSaveFile file(fileName);
  if (!file.open(QIODevice::WriteOnly))
    return false;
  if (file.write(content.data(), qint64(content.size())) != qint64(content.size()))
  {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}

bool readWhole(const QString& fileName, std::string* content)
{
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly))
    return false;
  const QByteArray bytes = file.readAll();
  content->assign(bytes.constData(), std::size_t(bytes.size()));
  return file.error() == QFileDevice::NoError;
}

template <class Template>
bool saveTemplates(const QString& fileName, const std::vector<Template>& templates)
{
  std::ostringstream out;
  out << FILE_VERSION << ' ' << templates.size() << ' ';
  for (const Template& entry : templates)
  {
    TextIO::writeText(out, entry.getTemplateName());
    out << ' ' << entry << ' ';
  }
  return out && writeAtomically(fileName, out.str());
}

template <class Template>
bool loadTemplates(const QString& fileName, std::vector<Template>* templates)
{
  std::string content;
  if (!readWhole(fileName, &content))
    return false;
  std::istringstream in(content);
  unsigned int version = 0;
  unsigned int count = 0;
  in >> version >> count;
  if (!in || version != FILE_VERSION)
    return false;
  std::vector<Template> loaded;
  // Templates grow as they are read: the count alone never sizes anything.
  for (unsigned int i = 0; i < count && in; ++i)
  {
    QString name;
    Template entry;
    TextIO::readText(in, &name);
    in >> entry;
    entry.setTemplateName(name);
    loaded.push_back(entry);
  }
  if (!in)
    return false;
  *templates = std::move(loaded);
  return true;
}
} // namespace

bool saveLegendTemplates(const QString& fileName, const std::vector<Legend>& templates)
{
  return saveTemplates(fileName, templates);
}

bool loadLegendTemplates(const QString& fileName, std::vector<Legend>* templates)
{
  return loadTemplates(fileName, templates);
}

bool saveToleranceTemplates(const QString& fileName, const std::vector<ToleranceParams>& templates)
{
  return saveTemplates(fileName, templates);
}

bool loadToleranceTemplates(const QString& fileName, std::vector<ToleranceParams>* templates)
{
  return loadTemplates(fileName, templates);
}

} // namespace Kyb::Legend2
