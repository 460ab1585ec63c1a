#include "fg_software_trigger.h"

#include "kyb_error.h"
#include "kyb_translator.h"

#include <QtGlobal>

namespace Kyb::FG
{
namespace
{
constexpr std::int32_t alreadyActiveCode = 0x20000;
constexpr const char* alreadyActiveMessage =
    QT_TRANSLATE_NOOP("FG_SWTrigger_err", "software trigger mode is active already.");
} // namespace

void SoftwareTriggerCommands::translateSWTriggerResultCode(std::int32_t code, ErrorLog* log) const
{
  if (code == alreadyActiveCode)
    *log << translate("FG_SWTrigger_err", alreadyActiveMessage);
  else
    *log << translate("FG_SWTrigger_err", "internal software trigger error code: %1").arg(code);
  *log << END_LOG;
}

QString SoftwareTriggerCommands::getAllResultCodes()
{
  return QString::number(alreadyActiveCode) + QLatin1String(": ") + QLatin1String(alreadyActiveMessage) +
         QLatin1String("\n\n");
}

} // namespace Kyb::FG
