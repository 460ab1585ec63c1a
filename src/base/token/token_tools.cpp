#include "token_tools.h"

#include "kyb_unit.h"
#include "token_identifier.h"
#include "token_value.h"

namespace Kyb
{
namespace
{
struct TypeUnit
{
  TokenInfo::Type_t type;
  const Unit* unit;
  bool reversible; // getTokenType finds the type again
};

// The types that carry a unit. The acceleration, angle velocity and angle
// acceleration units have no way back to their types: stored figure data
// knows them as plain doubles.
const TypeUnit TYPE_UNITS[] = {
    {TokenInfo::TYPE_LENGTH, &uLength, true},
    {TokenInfo::TYPE_TEMPERATURE, &uTemp, true},
    {TokenInfo::TYPE_ANGLE, &uAngle, true},
    {TokenInfo::TYPE_TIME, &uTime, true},
    {TokenInfo::TYPE_PRESSURE, &uPress, true},
    {TokenInfo::TYPE_VELOCITY, &uVelocity, true},
    {TokenInfo::TYPE_STRAIN_VELOCITY, &uStrainVelocity, true},
    {TokenInfo::TYPE_STRAIN_ACCELERATION, &uStrainAccel, true},
    {TokenInfo::TYPE_AREA, &uArea, true},
    {TokenInfo::TYPE_VOLUME, &uVolume, true},
    {TokenInfo::TYPE_ACCELERATION, &uAccel, false},
    {TokenInfo::TYPE_ANGLE_VELOCITY, &uAngleVelocity, false},
    {TokenInfo::TYPE_ANGLE_ACCELERATION, &uAngleAccel, false},
};
} // namespace

const Unit* TokenTools::getUnit(TokenInfo::Type_t type)
{
  for (const TypeUnit& entry : TYPE_UNITS)
    if (entry.type == type)
      return entry.unit;
  return nullptr;
}

TokenInfo::Type_t TokenTools::getTokenType(const Unit* unit)
{
  if (!unit)
    return TokenInfo::TYPE_DOUBLE;
  const QString id = Unit::getID(unit);
  for (const TypeUnit& entry : TYPE_UNITS)
    if (entry.reversible && Unit::getID(entry.unit) == id)
      return entry.type;
  return TokenInfo::TYPE_DOUBLE;
}

void TokenTools::filterTokenInfos(const std::vector<TokenInfo>& infos, const std::set<TokenInfo::Type_t>& types,
                                  std::vector<TokenInfo>* output)
{
  filterTokenInfos(infos, types, output, 0);
}

void TokenTools::filterTokenInfos(const std::vector<TokenInfo>& infos, const std::set<TokenInfo::Type_t>& types,
                                  std::vector<TokenInfo>* output, std::size_t start)
{
  for (std::size_t i = start; i < infos.size(); ++i)
    if (types.count(infos[i].type))
      output->push_back(infos[i]);
}

bool TokenRefactorTools::extractString(const Value& value, QString* text)
{
  switch (value.getType())
  {
  case Value::VALUE_STRING:
    *text = value.getString();
    return true;
  case Value::VALUE_TRANSLATED_BOOL:
    *text = value.getTranslatedBool().getTranslation();
    return true;
  case Value::VALUE_TRANSLATED_STRING:
    *text = value.getTranslatedString().getTranslation();
    return true;
  default:
    return false;
  }
}

bool TokenRefactorTools::extractDouble(const Value& value, double* number)
{
  switch (value.getType())
  {
  case Value::VALUE_INVALID:
    *number = TokenValue::NO_VALUE;
    return true;
  case Value::VALUE_INT:
    *number = value.getInt();
    return true;
  case Value::VALUE_DOUBLE:
    *number = value.getDouble();
    return true;
  case Value::VALUE_IMAGE_ID:
    *number = value.getImageId().getId();
    return true;
  default:
    return false;
  }
}

} // namespace Kyb
