#pragma once

#include "kyb_change_log.h"
#include "token_global.h"
#include "token_value.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace Kyb
{
class IndexIdentifier;
class StageIdentifier;
class TokenInfo;

// What a data object offers to labels, tables, reports and scripts: the
// descriptions of its tokens and their values by name, index and stage.
class KYBTOKEN_EXPORT TokenInterface
{
public:
  TokenInterface() = default;
  TokenInterface(const TokenInterface&) = default;
  TokenInterface& operator=(const TokenInterface&) = default;
  virtual ~TokenInterface();

  // Each implementation says whether it empties `tokens` first.
  virtual void getTokens(std::vector<TokenInfo>* tokens) const = 0;
  // `name` carries no format prefix. Value::UNKNOWN for a name the object does
  // not know, Value::INVALID for an index or stage it does not serve.
  virtual Value getValue(QString name, const IndexIdentifier& index, const StageIdentifier& stage) const = 0;
  // Changes whenever the token's value may have changed; 0: not tracked.
  virtual std::uint32_t getModifiedCounter(const QString& name) const;
  virtual ChangeLog::Log getTokenChangeLog() const;

  // Splits a token text such as "+8.3[mm]Deviation" into its format prefix and
  // its name. False, with both outputs empty, when a unit part never closes.
  // `format` may be null.
  static bool parseToken(const QString& token, QString* name, QString* format);
  static QString createToken(const QString& name, const QString& format);
};

} // namespace Kyb
