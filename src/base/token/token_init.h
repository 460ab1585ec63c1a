#pragma once

#include "token_global.h"
#include "token_interface.h"

#include <QString>
#include <cstdint>
#include <map>

namespace Kyb
{
// The tokens of the running application: its kind, version, today's date,
// its directories, language and session file.
class KYBTOKEN_EXPORT GlobalAppTokenInterface : public TokenInterface
{
public:
  GlobalAppTokenInterface();
  ~GlobalAppTokenInterface() override;

  // Appends to the caller's descriptions.
  void getTokens(std::vector<TokenInfo>* tokens) const override;
  // Application tokens exist only without index and stage; their values are
  // read anew on every call.
  Value getValue(QString name, const IndexIdentifier& index, const StageIdentifier& stage) const override;

  // Stored in native separators.
  void setProjectDirectory(const QString& directory);
  void setTemporaryDirectory(const QString& directory);
  void setSessionFileName(const QString& fileName);

private:
  enum Token_t : std::int32_t
  {
    PROJECT_TYPE = 0,
    PROJECT_VERSION = 1,
    PROJECT_DATE = 2,
    HOME = 3,
    PROJECTDIR = 4,
    TEMPDIR = 5,
    SOFTWAREDIR = 6,
    LANGUAGE = 7,
    ACTUAL_SESSION_FILE = 8
  };

  QString valueText(Token_t token) const;

  QString m_projectDirectory;
  QString m_temporaryDirectory;
  QString m_sessionFileName;

  static std::map<QString, Token_t> _names;
};

namespace Token
{
// Installs the "KybToken" catalogue and fills the translated static texts of
// values and token descriptions. Once, at program start-up.
KYBTOKEN_EXPORT void InitLibrary();
// Creates the application tokens; a second call keeps the interface and takes
// the new directories.
KYBTOKEN_EXPORT void InitDefaults(const QString& projectDirectory, const QString& temporaryDirectory);
// Both do nothing before InitDefaults.
KYBTOKEN_EXPORT void UpdateDefaults(const QString& projectDirectory, const QString& temporaryDirectory);
KYBTOKEN_EXPORT void SetSessionFileName(const QString& fileName);
KYBTOKEN_EXPORT void CloseDefaults();
// Between InitDefaults and CloseDefaults only; otherwise a programming error.
KYBTOKEN_EXPORT const TokenInterface* getApplicationTokenInterface();
} // namespace Token

} // namespace Kyb
