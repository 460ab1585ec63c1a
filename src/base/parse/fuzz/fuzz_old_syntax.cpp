// Reads arbitrary bytes as an older parameter string with a reader chosen by
// the first byte. Every fault of the string must surface as a ParamError.
#include "kyb_param_error.h"
#include "kyb_parse_old_syntax.h"

#include "BaVec2d.h"
#include "kyb_color.h"

#include <cfloat>
#include <climits>
#include <cstdint>

using Kyb::V541Parser;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size == 0 || size > 1 << 16)
    return 0;
  QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
  const QString name = QStringLiteral("v");
  try
  {
    switch (data[0] % 14)
    {
    case 0:
      V541Parser::getString(text, name);
      break;
    case 1:
      V541Parser::getDouble(text, name, -DBL_MAX, DBL_MAX);
      break;
    case 2:
      V541Parser::getInt(text, name, INT_MIN, INT_MAX);
      break;
    case 3:
      V541Parser::getUInt(text, name, 0, UINT_MAX);
      break;
    case 4:
      V541Parser::getBool(text, name);
      break;
    case 5:
      V541Parser::getColor(text, name);
      break;
    case 6:
      V541Parser::getVec2d(text, name);
      break;
    case 7:
      V541Parser::getDoubleVector(text, name, -DBL_MAX, DBL_MAX, 0, UINT_MAX);
      break;
    case 8:
      V541Parser::getIntVector(text, name, INT_MIN, INT_MAX, 0, UINT_MAX);
      break;
    case 9:
      V541Parser::getUIntVector(text, name, 0, UINT_MAX, 0, UINT_MAX);
      break;
    case 10:
      V541Parser::getStringVector(text, name, 0, UINT_MAX);
      break;
    case 11:
      V541Parser::getBoolVector(text, name, 0, UINT_MAX);
      break;
    case 12:
      V541Parser::getColorVector(text, name, 0, UINT_MAX);
      break;
    default:
      V541Parser::parameterExists(text, name);
      break;
    }
    V541Parser::checkEmptyParameters(text);
  }
  catch (const Kyb::ParamError&)
  {}
  return 0;
}
