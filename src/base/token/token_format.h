#pragma once

#include "token_global.h"

#include <QLatin1String>
#include <QString>
#include <map>

namespace Kyb
{
class Unit;

// How a value is shown: sign, width, decimals, display unit and options.
// Its text form is the prefix users write in front of a token name, for
// example +8.3<pdp=1>[mm].
class KYBTOKEN_EXPORT TokenFormat
{
public:
  // Decimals added to the precision of doubles; kept in the pdp field.
  static constexpr QLatin1String OPTION_DECIMALS{"pdp"};

  // Invalid: numbers are not formatted with it.
  TokenFormat() = default;
  // Parses a format text; a malformed text gives an invalid format.
  explicit TokenFormat(const QString& text);
  TokenFormat(const TokenFormat& other) = default;
  TokenFormat& operator=(const TokenFormat& other) = default;
  ~TokenFormat();

  bool isValid() const { return m_valid; }
  bool getSign() const { return m_sign; }
  int getWidth() const { return m_width; }
  int getPrecision() const { return m_precision; }
  int getPdp() const { return m_pdp; }
  const QString& getUnit() const { return m_unit; }
  const std::map<QString, QString>& getOptions() const { return m_options; }

  // Stored as given: no clamping, and the validity stays.
  void setSign(bool sign) { m_sign = sign; }
  void setWidth(int width) { m_width = width; }
  void setPrecision(int precision) { m_precision = precision; }
  void setPdp(int pdp) { m_pdp = pdp; }
  void setUnit(const QString& unit) { m_unit = unit; }

  // Decimals of a double of that unit kind; -1 leaves them to the number formatting.
  int getUnitPrecision(const Unit* unit) const;

  // Default decimals per unit kind; 0 for a kind without an entry.
  static void setDefaultPrecision(const Unit* unit, int precision);
  static int getDefaultPrecision(const Unit* unit);

  // The text form. Folds the decimal correction into the precision first.
  QString toString();

private:
  void parse(const QString& text);
  qsizetype parseOptions(const QString& text, qsizetype pos);
  void parseOption(const QString& option);
  void clamp();

  bool m_valid = false;
  bool m_sign = false;
  int m_width = -1;
  int m_precision = -1;
  QString m_unit;
  std::map<QString, QString> m_options;
  int m_pdp = 0;
};

} // namespace Kyb
