#include "leg_tolerance_token_interface.h"

#include "leg_color_map.h"

#include "kyb_change_log.h"
#include "kyb_translator.h"
#include "token_identifier.h"
#include "token_info.h"
#include "token_value.h"

namespace Kyb::Legend2
{
namespace
{
// Text tokens carry the pass type, colour tokens 100 plus the pass type.
constexpr unsigned int COLOR_BASE = 100;
constexpr unsigned int WARNING_LEVEL = 201;
constexpr unsigned int EXTREMA_LEVEL = 202;

struct TokenRow
{
  const char* token;
  const char* description;
  unsigned int identifier;
};

constexpr TokenRow TOKENS[22] = {
    {"tol_pos_pass_text", "tolerance result pos. pass", 0},
    {"tol_pos_warn_text", "tolerance result pos. warn", 1},
    {"tol_pos_fail_text", "tolerance result pos. fail", 2},
    {"tol_pos_extrema_text", "tolerance result pos. extrema", 3},
    {"tol_unused_text", "tolerance result unused", 4},
    {"tol_novalue_text", "tolerance result no value", 5},
    {"tol_neg_pass_text", "tolerance result neg. pass", 6},
    {"tol_neg_warn_text", "tolerance result neg. warn", 7},
    {"tol_neg_fail_text", "tolerance result neg. fail", 8},
    {"tol_neg_extrema_text", "tolerance result neg. extrema", 9},
    {"tol_pos_pass_color", "tolerance result pos. pass color", 100},
    {"tol_pos_warn_color", "tolerance result pos. warn color", 101},
    {"tol_pos_fail_color", "tolerance result pos. fail color", 102},
    {"tol_pos_extrema_color", "tolerance result pos. extrema color", 103},
    {"tol_unused_color", "tolerance result unused color", 104},
    {"tol_novalue_color", "tolerance result no value color", 105},
    {"tol_neg_pass_color", "tolerance result neg. pass color", 106},
    {"tol_neg_warn_color", "tolerance result neg. warn color", 107},
    {"tol_neg_fail_color", "tolerance result neg. fail color", 108},
    {"tol_neg_extrema_color", "tolerance result neg. extrema color", 109},
    {"tol_warning_level", "tolerance warning level", WARNING_LEVEL},
    {"tol_extrema_level", "tolerance extrema level", EXTREMA_LEVEL},
};

// The library's own entries of the token change log.
class TokenLogEntry : public Kyb::ChangeLog::LogEntry
{
public:
  using LogEntry::elementRenamed;
};

TolerancePassType_t shownType(const ToleranceParams& params, unsigned int type)
{
  const auto passType = TolerancePassType_t(type);
  return params.areNegativeLinked() ? ToleranceParams::getPositivePassType(passType) : passType;
}
} // namespace

ToleranceTokenInterface::ToleranceTokenInterface()
{
  for (const TokenRow& row : TOKENS)
    m_identifiers[QString::fromLatin1(row.token)] = row.identifier;
}

ToleranceTokenInterface::~ToleranceTokenInterface() = default;

void ToleranceTokenInterface::getTokens(std::vector<Kyb::TokenInfo>* tokens) const
{
  for (const TokenRow& row : TOKENS)
    tokens->emplace_back(Kyb::TokenInfo::CAT_TOLERANCE_INFO,
                         row.identifier >= WARNING_LEVEL ? Kyb::TokenInfo::TYPE_DOUBLE : Kyb::TokenInfo::TYPE_STRING,
                         QString::fromLatin1(row.token), Kyb::translate("LegendToleranceToken", row.description));
}

Kyb::Value ToleranceTokenInterface::getValue(QString name, const Kyb::IndexIdentifier& index,
                                             const Kyb::StageIdentifier& stage) const
{
  const auto found = m_identifiers.find(name);
  if (found == m_identifiers.end())
    return Kyb::Value::UNKNOWN;
  if (index != Kyb::IndexIdentifier::NO_INDEX || stage != Kyb::StageIdentifier(Kyb::StageIdentifier::NO_STAGE))
    return Kyb::Value::INVALID;
  const ToleranceParams& params = ColorMap::getToleranceParams();
  const unsigned int identifier = found->second;
  if (identifier < COLOR_BASE)
  {
    const TolerancePassType_t type = shownType(params, identifier);
    return Kyb::Value(params.areTextsLinked() ? params.getText(type) : params.getLabelText(type));
  }
  if (identifier < 2 * COLOR_BASE)
  {
    const TolerancePassType_t type = shownType(params, identifier - COLOR_BASE);
    const Kyb::Color color = params.areColorsLinked() ? params.getColor(type) : params.getLabelColor(type);
    return Kyb::Value(QStringLiteral("#%1%2%3")
                          .arg(color.r, 2, 16, QLatin1Char('0'))
                          .arg(color.g, 2, 16, QLatin1Char('0'))
                          .arg(color.b, 2, 16, QLatin1Char('0')));
  }
  if (identifier == WARNING_LEVEL)
    return Kyb::Value(params.getWarningLevel() * 100, nullptr);
  if (identifier == EXTREMA_LEVEL)
    return Kyb::Value(params.getExtremaLevel() * 100, nullptr);
  return Kyb::Value::UNKNOWN;
}

Kyb::ChangeLog::Log ToleranceTokenInterface::getTokenChangeLog() const
{
  using namespace Kyb::ChangeLog;
  const QString group = Kyb::translate("LegendToleranceToken", "tolerance tokens");
  const VersionNumber version = VersionNumber::version610(0);
  Log log;
  const char* renamings[5][2] = {{"et_tol_good", "tol_pos_pass_text"},
                                 {"et_tol_pass", "tol_pos_warn_text"},
                                 {"et_tol_failed", "tol_pos_fail_text"},
                                 {"et_tol_unused", "tol_unused_text"},
                                 {"et_tol_novalue", "tol_novalue_text"}};
  for (const auto& [oldName, newName] : renamings)
    log.addEntry(
        TokenLogEntry::elementRenamed(group, version, QString::fromLatin1(newName), QString::fromLatin1(oldName)));
  return log;
}

} // namespace Kyb::Legend2
