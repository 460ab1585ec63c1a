#pragma once

// Helpers shared by the token interfaces of the calibration's members.

#include "kyb_translator.h"
#include "kyb_unit.h"
#include "token_identifier.h"
#include "token_info.h"
#include "token_value.h"

#include <QString>
#include <map>

namespace Kyb::Cal::CalNS
{
// Token name (without display-format prefix) to key code.
using KeyTable = std::map<QString, int>;

// The key code of name, or -1 when the table does not hold it.
inline int findKey(const KeyTable& table, const QString& name)
{
  const auto it = table.find(name);
  return it == table.end() ? -1 : it->second;
}

// True for a one-dimensional index below count; its position goes to position.
inline bool indexBelow(const IndexIdentifier& index, unsigned int count, unsigned int* position)
{
  if (index == IndexIdentifier::NO_INDEX || index.getDimensions() != 1 || index.getIndex(0) >= count)
    return false;
  *position = index.getIndex(0);
  return true;
}

inline bool isNoStage(const StageIdentifier& stage)
{
  return stage.getIdentifier() == StageIdentifier::NO_STAGE;
}

inline Value lengthValue(double value)
{
  return Value(value, &uLength);
}

inline Value plainValue(double value)
{
  return Value(value, nullptr);
}

// A translated string whose key differs from the text shown.
inline Value translatedValue(const char* context, const char* key, const char* text)
{
  return Value(Value::TranslatedString(QString::fromUtf8(key), translate(context, text)));
}

inline Value translatedValue(const char* context, const char* key)
{
  return translatedValue(context, key, key);
}

// One row of a token list: the listed key (with its display prefix), the bare
// name that getValue receives, and how the token is shown.
struct TokenRow
{
  const char* key;
  TokenInfo::Category_t category;
  TokenInfo::Type_t type;
  const char* display;
};

// The name a listed key is asked for by: the key without its display format.
QString bareTokenName(const QString& key);

TokenInfo makeToken(const char* context, const TokenRow& row, bool hasIndex);
} // namespace Kyb::Cal::CalNS
