#include "kyb_cfg_profile.h"

#include "kyb_cfg_resource.h"
#include "kyb_error.h"
#include "kyb_init.h"
#include "kyb_translator.h"

#include <QFile>
#include <QSaveFile>
#include <QXmlStreamReader>

namespace Kyb::Cfg
{
namespace
{
const char* const CONTEXT = "KybConfig";

QString xmlEscaped(const QString& text, bool inAttribute)
{
  QString result;
  result.reserve(text.size());
  for (const QChar c : text)
  {
    if (c == u'&')
      result += QLatin1StringView("&amp;");
    else if (c == u'<')
      result += QLatin1StringView("&lt;");
    else if (c == u'>')
      result += QLatin1StringView("&gt;");
    else if (c == u'"' && inAttribute)
      result += QLatin1StringView("&quot;");
    else
      result += c;
  }
  return result;
}

QString element(const QString& tag, const QString& text)
{
  return QStringLiteral("    <%1>%2</%1>\n").arg(tag, xmlEscaped(text, false));
}
} // namespace

Profile* Profile::_instance = nullptr;
AdministrationProfile* AdministrationProfile::_instance = nullptr;

QString profileControlFileName()
{
  return QString::fromLatin1(KybInit::getApplicationName()) + QStringLiteral("_profile.dat");
}

ParsedProfile::ParsedProfile() = default;
ParsedProfile::~ParsedProfile() = default;

void ParsedProfile::clear()
{
  _skip_system_level_files.clear();
  _include_files.clear();
  _lock_files.clear();
  _hide_commands.clear();
  _add_commands.clear();
  _error.clear();
}

bool ParsedProfile::loadProfile(const QString& fileName)
{
  clear();
  if (fileName.isEmpty())
    return true;
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly))
  {
    _error = translate(CONTEXT, "profile control file not readable");
    return false;
  }
  QXmlStreamReader xml(&file);
  if (parseProfileFile(xml))
    return true;
  clear();
  _error = xml.hasError() ? translate(CONTEXT, "profile control file is not valid xml")
                          : translate(CONTEXT, "profile control file is not valid");
  return false;
}

bool ParsedProfile::parseProfileFile(QXmlStreamReader& xml)
{
  if (!xml.readNextStartElement())
    return false;
  const bool isProfile = xml.name() == QLatin1StringView("profile");
  while (xml.readNextStartElement())
  {
    const QStringView name = xml.name();
    if (name == QLatin1StringView("skip-system-level-files"))
      parseListFragment(xml, QStringLiteral("file"), _skip_system_level_files);
    else if (name == QLatin1StringView("include-files"))
      parseListFragment(xml, QStringLiteral("file"), _include_files);
    else if (name == QLatin1StringView("lock-files"))
      parseListFragment(xml, QStringLiteral("file"), _lock_files);
    else if (name == QLatin1StringView("hide-commands"))
      parseListFragment(xml, QStringLiteral("command"), _hide_commands);
    else if (name == QLatin1StringView("add-commands"))
      parseMapFragment(xml, _add_commands);
    else
      xml.skipCurrentElement();
  }
  // Whatever follows the document element must be well-formed too.
  while (!xml.atEnd())
    xml.readNext();
  return !xml.hasError() && isProfile;
}

void ParsedProfile::parseListFragment(QXmlStreamReader& xml, const QString& childName, NameSet& names)
{
  while (xml.readNextStartElement())
  {
    if (xml.name() == childName)
      names.insert(xml.readElementText(QXmlStreamReader::IncludeChildElements));
    else
      xml.skipCurrentElement();
  }
}

void ParsedProfile::parseMapFragment(QXmlStreamReader& xml, CommandMap& commands)
{
  QStringList& list = commands[xml.attributes().value(QLatin1StringView("after")).toString()];
  while (xml.readNextStartElement())
  {
    if (xml.name() == QLatin1StringView("command"))
      list << xml.readElementText(QXmlStreamReader::IncludeChildElements);
    else
      xml.skipCurrentElement();
  }
}

QString ParsedProfile::listFragment(const QString& tag, const QString& childTag, const NameSet& names)
{
  if (names.empty())
    return QString();
  QString text = QStringLiteral("  <%1>\n").arg(tag);
  for (const QString& name : names)
    text += element(childTag, name);
  return text + QStringLiteral("  </%1>\n").arg(tag);
}

QString ParsedProfile::mapFragment(const CommandMap& commands)
{
  QString text;
  for (const auto& [key, list] : commands)
  {
    if (list.isEmpty())
      continue;
    text += QStringLiteral("  <add-commands after=\"%1\">\n").arg(xmlEscaped(key, true));
    for (const QString& command : list)
      text += element(QStringLiteral("command"), command);
    text += QStringLiteral("  </add-commands>\n");
  }
  return text;
}

bool ParsedProfile::saveProfile(const QString& fileName) const
{
  const QString file = QStringLiteral("file");
  const QString text = QStringLiteral("<?xml version=\"1.0\" standalone=\"yes\" ?>\n<profile>\n") +
                       listFragment(QStringLiteral("skip-system-level-files"), file, _skip_system_level_files) +
                       listFragment(QStringLiteral("include-files"), file, _include_files) +
                       listFragment(QStringLiteral("lock-files"), file, _lock_files) +
                       listFragment(QStringLiteral("hide-commands"), QStringLiteral("command"), _hide_commands) +
                       mapFragment(_add_commands) + QStringLiteral("</profile>");
  QSaveFile out(fileName);
  if (!out.open(QIODevice::WriteOnly))
    return false;
  const QByteArray bytes = text.toUtf8();
  if (out.write(bytes) != bytes.size())
  {
    out.cancelWriting();
    return false;
  }
  return out.commit();
}

void ParsedProfile::getCommandsAfter(const QString& key, QStringList& commands) const
{
  commands.clear();
  const auto found = _add_commands.find(key);
  if (found != _add_commands.end())
    commands = found->second;
}

void ParsedProfile::getCommandsAfterCommand(const QString& name, QStringList& commands) const
{
  getCommandsAfter(QStringLiteral("command:") + name, commands);
}

void ParsedProfile::getCommandsAfterMenu(const QString& name, QStringList& commands) const
{
  getCommandsAfter(QStringLiteral("menu:") + name, commands);
}

void ParsedProfile::getCommandsAfterSpecialMenu(const QString& name, QStringList& commands) const
{
  getCommandsAfter(QStringLiteral("special_menu:") + name, commands);
}

void ParsedProfile::getCommandsAtMenuStart(const QString& name, QStringList& commands) const
{
  getCommandsAfter(QStringLiteral("menu_start:") + name, commands);
}

void Profile::initialize()
{
  if (_instance)
    KYB_PROG_ERROR("Already initialized");
  if (KybInit::getProfileDirectory(KybInit::PROFILE_VERSION).isEmpty())
    return;
  _instance = new Profile;
  // A profile without a control file, or with a broken one, is empty; the
  // error stays readable.
  _instance->loadProfile(KybInit::getProfileConfigName(profileControlFileName()));
}

void Profile::deinitialize()
{
  delete _instance;
  _instance = nullptr;
}

void AdministrationProfile::initialize()
{
  if (_instance)
    KYB_PROG_ERROR("Already initialized");
  _instance = new AdministrationProfile;
  _instance->reload();
}

void AdministrationProfile::deinitialize()
{
  delete _instance;
  _instance = nullptr;
}

void AdministrationProfile::reload()
{
  loadProfile(UserFile::getLoadFileName(profileControlFileName()));
}
} // namespace Kyb::Cfg
