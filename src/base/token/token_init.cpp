#include "token_init.h"

#include "kyb_dir.h"
#include "kyb_error.h"
#include "kyb_init.h"
#include "kyb_time.h"
#include "kyb_translator.h"
#include "token_identifier.h"
#include "token_info.h"
#include "token_value.h"

#include <QDir>
#include <memory>

namespace Kyb
{
namespace
{
// "PROJECT.TYPE" per application kind; the strain program keeps its old name.
constexpr const char* PROJECT_TYPES[] = {"DUNVEK", "KELVO",  "VEXO",  "ORVIX", "PELMAR", "STRAIN",
                                         "MALVOR", "SERVER", "OTHER", "VEXO",  "GESRIN", "GESRIN"};

bool offersSessionFile()
{
  const Application_t kind = KybInit::getApplication();
  return kind == APP_VEXO || kind == APP_MALVOR || kind == APP_VEXOVIEWER;
}

struct Description
{
  const char* name;
  const char* text;
};

// In listing order; the session file comes last and only where offered.
constexpr Description DESCRIPTIONS[] = {
    {"PROJECT.DATE", "actual date"},
    {"PROJECT.TYPE", "application name"},
    {"PROJECT.VERSION", "application version"},
    {"HOME", "home directory"},
    {"PROJECTDIR", "project directory"},
    {"TEMPDIR", "directory for temporary data"},
    {"SOFTWAREDIR", "software directory"},
    {"LANGUAGE", "software language"},
    {"ACTUAL_SESSION_FILE", "session file name"},
};

std::unique_ptr<GlobalAppTokenInterface> _application_tokens;
} // namespace

std::map<QString, GlobalAppTokenInterface::Token_t> GlobalAppTokenInterface::_names;

GlobalAppTokenInterface::GlobalAppTokenInterface()
{
  const std::pair<const char*, Token_t> names[] = {
      {"PROJECT.TYPE", PROJECT_TYPE}, {"PROJECT.VERSION", PROJECT_VERSION},
      {"PROJECT.DATE", PROJECT_DATE}, {"HOME", HOME},
      {"PROJECTDIR", PROJECTDIR},     {"TEMPDIR", TEMPDIR},
      {"SOFTWAREDIR", SOFTWAREDIR},   {"LANGUAGE", LANGUAGE},
  };
  for (const auto& [name, token] : names)
    _names.emplace(QString::fromLatin1(name), token);
  if (offersSessionFile())
    _names.emplace(QStringLiteral("ACTUAL_SESSION_FILE"), ACTUAL_SESSION_FILE);
}

GlobalAppTokenInterface::~GlobalAppTokenInterface() = default;

void GlobalAppTokenInterface::getTokens(std::vector<TokenInfo>* tokens) const
{
  for (const Description& description : DESCRIPTIONS)
  {
    const QString name = QString::fromLatin1(description.name);
    if (_names.count(name))
      tokens->push_back(TokenInfo(TokenInfo::CAT_APPLICATION, TokenInfo::TYPE_STRING, name,
                                  translate("Kyb_app_token", description.text)));
  }
}

Value GlobalAppTokenInterface::getValue(QString name, const IndexIdentifier& index, const StageIdentifier& stage) const
{
  const auto found = _names.find(name);
  if (found == _names.end())
    return Value::UNKNOWN;
  if (index != IndexIdentifier::NO_INDEX || stage != StageIdentifier(StageIdentifier::NO_STAGE))
    return Value::INVALID;
  if (found->second == PROJECT_TYPE)
  {
    const Application_t kind = KybInit::getApplication();
    if (kind < APP_DUNVEK || kind > APP_GESRINVIEWER)
      return Value::UNKNOWN;
    return Value(PROJECT_TYPES[kind]);
  }
  return Value(valueText(found->second));
}

QString GlobalAppTokenInterface::valueText(Token_t token) const
{
  switch (token)
  {
  case PROJECT_VERSION:
    return QString::fromLatin1(KybInit::SOFTWARE_VERSION);
  case PROJECT_DATE:
    return Time::actualTime().getDateString();
  case HOME:
    return QDir::toNativeSeparators(Dir::documentsPath());
  case PROJECTDIR:
    return m_projectDirectory;
  case TEMPDIR:
    return m_temporaryDirectory;
  case SOFTWAREDIR:
    return QDir::toNativeSeparators(KybInit::getSoftwareDirectory());
  case LANGUAGE:
  {
    // A program without a translator shows no language rather than failing.
    const Translator* translator = Translator::instance();
    return translator ? translator->getLanguageShortcut() : QString();
  }
  case ACTUAL_SESSION_FILE:
    return m_sessionFileName;
  case PROJECT_TYPE:
    break;
  }
  return QString();
}

void GlobalAppTokenInterface::setProjectDirectory(const QString& directory)
{
  m_projectDirectory = QDir::toNativeSeparators(directory);
}

void GlobalAppTokenInterface::setTemporaryDirectory(const QString& directory)
{
  m_temporaryDirectory = QDir::toNativeSeparators(directory);
}

void GlobalAppTokenInterface::setSessionFileName(const QString& fileName)
{
  m_sessionFileName = QDir::toNativeSeparators(fileName);
}

namespace Token
{
void InitLibrary()
{
  installTranslator("KybToken");
  Value::initializeStatics();
  TokenInfo::initializeStatics();
}

void InitDefaults(const QString& projectDirectory, const QString& temporaryDirectory)
{
  if (!_application_tokens)
    _application_tokens = std::make_unique<GlobalAppTokenInterface>();
  UpdateDefaults(projectDirectory, temporaryDirectory);
}

void UpdateDefaults(const QString& projectDirectory, const QString& temporaryDirectory)
{
  if (!_application_tokens)
    return;
  _application_tokens->setProjectDirectory(projectDirectory);
  _application_tokens->setTemporaryDirectory(temporaryDirectory);
}

void SetSessionFileName(const QString& fileName)
{
  if (_application_tokens)
    _application_tokens->setSessionFileName(fileName);
}

void CloseDefaults()
{
  _application_tokens.reset();
}

const TokenInterface* getApplicationTokenInterface()
{
  if (!_application_tokens)
    progError("Kyb::Token::getApplicationTokenInterface", "token_init", __LINE__, "Library not initialized");
  return _application_tokens.get();
}
} // namespace Token

} // namespace Kyb
