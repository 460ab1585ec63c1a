#include "kyb_translator.h"

#include "KybMutex.h"
#include "kyb_error.h"
#include "kyb_init.h"

#include <QCoreApplication>
#include <QFile>
#include <QLibraryInfo>
#include <QLocale>
#include <QSettings>
#include <QTranslator>

#include <cstdio>
#include <string>
#include <string_view>
#include <unordered_map>

namespace Kyb
{
Translator* Translator::_instance = nullptr;

namespace
{
struct TextHash
{
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};
} // namespace

// Keys are looked up as views of the caller's C strings: a cache hit allocates
// nothing and compares each key once after hashing it.
struct Translator::Cache
{
  using Texts = std::unordered_map<std::string, QString, TextHash, std::equal_to<>>;
  Mutex mutex{KYB_LOCATION};
  std::unordered_map<std::string, Texts, TextHash, std::equal_to<>> contexts;
};

namespace
{
struct Language
{
  const char* code;
  const char* word;
};

// Indexed by Lang_t; the bit of a language in the supported set is 1 << index.
constexpr Language LANGUAGES[] = {
    {"en", "english"}, {"de", "german"}, {"fr", "french"}, {"jp", "japanese"}, {"cn", "chinese"}, {"pt", "portuguese"},
};

constexpr const char* LANGUAGE_NAMES[] = {
    "language: english",  "language: german",  "language: french",
    "language: japanese", "language: chinese", "language: portuguese",
};

const QLatin1StringView LANGUAGE_KEY("language=");

// The code itself when its language is offered, English otherwise.
QString offeredCode(const QString& code, std::uint32_t languages)
{
  const Translator::Lang_t language = Translator::languageOfCode(code);
  if (language == Translator::LANG_ENGLISH || !(languages & (1u << language)))
    return QString::fromLatin1(LANGUAGES[Translator::LANG_ENGLISH].code);
  return code;
}

QString codeOfWord(const QString& value)
{
  for (const Language& language : LANGUAGES)
    if (value == QLatin1StringView(language.word))
      return QString::fromLatin1(language.code);
  return value;
}

QString codeOfLocale(QLocale::Language language)
{
  switch (language)
  {
  case QLocale::German:
    return QStringLiteral("de");
  case QLocale::French:
    return QStringLiteral("fr");
  case QLocale::Japanese:
    return QStringLiteral("jp");
  case QLocale::Chinese:
    return QStringLiteral("cn");
  case QLocale::Portuguese:
    return QStringLiteral("pt");
  default:
    return QStringLiteral("en");
  }
}

bool translatesWithoutTranslator(Application_t kind)
{
  return kind == APP_PELMAR || kind == APP_SERVER || kind == APP_OTHER || kind < APP_DUNVEK || kind > APP_GESRINVIEWER;
}
} // namespace

Translator::Translator(std::uint32_t languages, const QString& name)
    : m_changeable(true),
      m_cache(std::make_unique<Cache>())
{
  const QString defaultCode = systemDefaultCode();
  const std::optional<QString> fileCode = readLanguageFile(languageFilePath(name));
  initLanguage(fileCode.value_or(defaultCode), defaultCode, languages);
}

Translator::Translator(const QString& language) : m_changeable(false), m_cache(std::make_unique<Cache>())
{
  initLanguage(language, language, ALL_LANGUAGES);
}

Translator::~Translator()
{
  _instance = nullptr;
  for (QTranslator* catalogue : m_translators)
  {
    QCoreApplication::removeTranslator(catalogue);
    delete catalogue;
  }
}

void Translator::initLanguage(const QString& current, const QString& defaultCode, std::uint32_t languages)
{
  if (_instance)
    KYB_PROG_ERROR("trying to install second translator");
  _instance = this;
  m_language = offeredCode(current, languages);
  m_defaultLanguage = offeredCode(defaultCode, languages);
  installTranslator("qt");
}

Translator::Lang_t Translator::languageOfCode(const QString& code)
{
  for (std::size_t i = 0; i < std::size(LANGUAGES); ++i)
    if (code == QLatin1StringView(LANGUAGES[i].code))
      return static_cast<Lang_t>(i);
  return LANG_ENGLISH;
}

QString Translator::codeOfLanguageId(std::uint32_t languageId)
{
  switch (languageId & 0x3FF)
  {
  case 0x04:
    return QStringLiteral("cn");
  case 0x07:
    return QStringLiteral("de");
  case 0x0C:
    return QStringLiteral("fr");
  case 0x11:
    return QStringLiteral("jp");
  case 0x16:
    return QStringLiteral("pt");
  default:
    return QStringLiteral("en");
  }
}

// The installer stores the chosen language as a Windows language id in the
// user's settings; without it the system's user-interface language counts.
QString Translator::systemDefaultCode()
{
  const QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("ZUV"));
  const std::uint32_t languageId = settings.value(QStringLiteral("InstallerLanguage")).toString().toUInt();
  if (languageId != 0)
    return codeOfLanguageId(languageId);
  return codeOfLocale(QLocale::system().language());
}

QString Translator::languageFileName(const QString& programName)
{
  return QStringLiteral("%1_language.dat").arg(programName);
}

QString Translator::languageFilePath(const QString& programName)
{
  const QString fileName = languageFileName(programName);
  const QString userFile = KybInit::getVersionConfigName(fileName);
  if (!userFile.isEmpty())
    return userFile;
  return KybInit::getSoftwareDirectory() + QStringLiteral("/config/") + fileName;
}

std::optional<QString> Translator::readLanguageFile(const QString& fileName)
{
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly))
    return std::nullopt;
  const QString line = QString::fromLocal8Bit(file.readLine(1000));
  if (!line.startsWith(LANGUAGE_KEY))
    return std::nullopt;
  // A carriage return stays: a file with Windows line ends names no known code.
  qsizetype end = line.size();
  while (end > LANGUAGE_KEY.size() && (line[end - 1] == u'\n' || line[end - 1] == u' ' || line[end - 1] == u'\t'))
    --end;
  return codeOfWord(line.mid(LANGUAGE_KEY.size(), end - LANGUAGE_KEY.size()));
}

void Translator::installTranslator(const char* name)
{
  const QString catalogueName = QString::fromUtf8(name);
  const bool isQt = catalogueName == QLatin1StringView("qt");
  const QString fileName = QStringLiteral("%1_%2.qm").arg(catalogueName, m_language);

  QStringList directories = {KybInit::getConfigDirectory(),
                             KybInit::getSoftwareDirectory() + QStringLiteral("/messages")};
  if (isQt)
    directories << QLibraryInfo::path(QLibraryInfo::TranslationsPath);

  auto catalogue = std::make_unique<QTranslator>();
  for (const QString& directory : std::as_const(directories))
  {
    // An empty directory would make the loader search the working directory.
    if (directory.isEmpty() || directory == QLatin1StringView("/messages"))
      continue;
    if (catalogue->load(fileName, directory))
    {
      QCoreApplication::installTranslator(catalogue.get());
      m_translators.push_back(catalogue.release());
      return;
    }
  }
  if (!isQt)
    std::fprintf(stderr, "Warning: Cannot load translator messages for '%s'.\n", name);
}

QString Translator::translate(const char* context, const char* sourceText)
{
  const std::string_view contextKey(context ? context : "");
  const std::string_view sourceKey(sourceText ? sourceText : "");
  {
    AutoMutex locker(&m_cache->mutex);
    const auto contextIt = m_cache->contexts.find(contextKey);
    if (contextIt != m_cache->contexts.end())
    {
      const auto textIt = contextIt->second.find(sourceKey);
      if (textIt != contextIt->second.end())
        return textIt->second;
    }
  }
  // Outside the lock: two threads missing the same text both compute the same result.
  const QString translation = QCoreApplication::translate(context, sourceText);
  AutoMutex locker(&m_cache->mutex);
  auto contextIt = m_cache->contexts.try_emplace(std::string(contextKey)).first;
  contextIt->second.try_emplace(std::string(sourceKey), translation);
  return translation;
}

void Translator::setLanguage(Lang_t language)
{
  if (!m_changeable)
    ProgError("Language is fixed", true);
  if (language >= LANG_ENGLISH && language <= LANG_PORTUGUESE)
    m_language = QString::fromLatin1(LANGUAGES[language].code);

  QFile file(KybInit::createVersionConfigName(languageFileName(QString::fromLatin1(KybInit::getApplicationName()))));
  if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
    file.write(QByteArray(LANGUAGE_KEY.data()) + m_language.toLatin1() + '\n');
}

void Translator::getAllLanguages(std::vector<QString>* codes, std::vector<QString>* names) const
{
  codes->clear();
  names->clear();
  for (std::size_t i = 0; i < std::size(LANGUAGES); ++i)
  {
    codes->push_back(QString::fromLatin1(LANGUAGES[i].code));
    names->push_back(Kyb::translate("Kyb_Translator", LANGUAGE_NAMES[i]));
  }
}

void installTranslator(const char* name)
{
  if (Translator* translator = Translator::instance())
    translator->installTranslator(name);
}

QString translate(const char* context, const char* sourceText)
{
  if (Translator* translator = Translator::instance())
    return translator->translate(context, sourceText);
  if (!translatesWithoutTranslator(KybInit::getApplication()))
    ProgError("No Translator instantiated", true);
  return QString::fromUtf8(sourceText);
}

} // namespace Kyb
