#pragma once

#include "kyb_global.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class QTranslator;

namespace Kyb
{
// The one process-wide translator: decides the user-interface language at
// start-up, installs the libraries' message catalogues and caches every
// translation it looked up.
class KYB_EXPORT Translator
{
public:
  enum Lang_t : std::int32_t
  {
    LANG_ENGLISH = 0,
    LANG_GERMAN = 1,
    LANG_FRENCH = 2,
    LANG_JAPANESE = 3,
    LANG_CHINESE = 4,
    LANG_PORTUGUESE = 5
  };
  static constexpr std::uint32_t ALL_LANGUAGES = 63;

  // The language the user may change: `languages` is the set of offered
  // languages (bit 1 << Lang_t), `name` names the language file.
  Translator(std::uint32_t languages, const QString& name);
  // A fixed language code.
  explicit Translator(const QString& language);
  Translator(const Translator&) = delete;
  Translator& operator=(const Translator&) = delete;
  virtual ~Translator();

  static Translator* instance() { return _instance; }

  void installTranslator(const char* name);
  QString translate(const char* context, const char* sourceText);
  // Stored for the next start; catalogues already installed stay.
  void setLanguage(Lang_t language);

  Lang_t getLanguage() const { return languageOfCode(m_language); }
  Lang_t getDefaultLanguage() const { return languageOfCode(m_defaultLanguage); }
  const QString& getLanguageShortcut() const { return m_language; }
  void getAllLanguages(std::vector<QString>* codes, std::vector<QString>* names) const;

  static Lang_t languageOfCode(const QString& code);
  // The language code of a Windows language id as the installer stores it.
  static QString codeOfLanguageId(std::uint32_t languageId);
  // The language code in the first line of a language file; none when the
  // file is missing or malformed.
  static std::optional<QString> readLanguageFile(const QString& fileName);
  static QString languageFileName(const QString& programName);

private:
  struct Cache;

  void initLanguage(const QString& current, const QString& defaultCode, std::uint32_t languages);
  static QString systemDefaultCode();
  static QString languageFilePath(const QString& programName);

  QString m_language;
  QString m_defaultLanguage;
  bool m_changeable;
  std::vector<QTranslator*> m_translators;
  std::unique_ptr<Cache> m_cache;

  static Translator* _instance;
};

// Installs a library's message catalogue; does nothing without a translator.
KYB_EXPORT void installTranslator(const char* name);
// The translation of an English text in its context, cached for the process.
KYB_EXPORT QString translate(const char* context, const char* sourceText);

} // namespace Kyb
