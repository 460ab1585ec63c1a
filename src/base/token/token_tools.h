#pragma once

#include "token_global.h"
#include "token_info.h"

#include <QString>
#include <cstddef>
#include <set>
#include <vector>

namespace Kyb
{
class Unit;
class Value;

// Matches token value types with physical units and picks descriptions of
// wanted types out of a list.
class KYBTOKEN_EXPORT TokenTools
{
public:
  TokenTools() = delete;

  // Null for types without a unit.
  static const Unit* getUnit(TokenInfo::Type_t type);
  // TYPE_DOUBLE for null and for units without a type of their own.
  static TokenInfo::Type_t getTokenType(const Unit* unit);
  // Appends, in input order, the descriptions whose type is in the set.
  static void filterTokenInfos(const std::vector<TokenInfo>& infos, const std::set<TokenInfo::Type_t>& types,
                               std::vector<TokenInfo>* output);

private:
  static void filterTokenInfos(const std::vector<TokenInfo>& infos, const std::set<TokenInfo::Type_t>& types,
                               std::vector<TokenInfo>* output, std::size_t start);
};

// Hands a value on as text or number, whatever its kind.
class KYBTOKEN_EXPORT TokenRefactorTools
{
public:
  TokenRefactorTools() = delete;

  // Texts and the shown text of translated kinds; false, leaving *text
  // unchanged, for other kinds.
  static bool extractString(const Value& value, QString* text);
  // Numbers in their internal unit, TokenValue::NO_VALUE for an invalid value;
  // false, leaving *number unchanged, for other kinds.
  static bool extractDouble(const Value& value, double* number);
};

} // namespace Kyb
