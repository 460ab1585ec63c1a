#include "fg_online_tracker.h"

#include "kyb_error.h"
#include "kyb_translator.h"

#include <QtGlobal>
#include <algorithm>
#include <iterator>

namespace Kyb::FG
{
namespace
{
struct TrackerCode
{
  std::int32_t code;
  const char* message;
};

// In the order of the code list, which names 0x10009 before 0x10008.
constexpr TrackerCode trackerCodes[] = {
    {0x10000, QT_TRANSLATE_NOOP("FG_Tracker_err", "snap failed.")},
    {0x10001, QT_TRANSLATE_NOOP("FG_Tracker_err", "tracking mode is active already.")},
    {0x10002, QT_TRANSLATE_NOOP("FG_Tracker_err", "tracking mode is not active.")},
    {0x10003, QT_TRANSLATE_NOOP("FG_Tracker_err", "found duplicate marker id.")},
    {0x10004, QT_TRANSLATE_NOOP("FG_Tracker_err", "marker cannot be tracked.")},
    {0x10005, QT_TRANSLATE_NOOP("FG_Tracker_err", "cannot find marker with the given id.")},
    {0x10006, QT_TRANSLATE_NOOP("FG_Tracker_err", "enable trigger listening mode.")},
    {0x10007, QT_TRANSLATE_NOOP("FG_Tracker_err", "disable trigger listening mode.")},
    {0x10009, QT_TRANSLATE_NOOP("FG_Tracker_err", "client result notification failed.")},
    {0x10008, QT_TRANSLATE_NOOP("FG_Tracker_err", "hardware trigger is not available.")},
    {0x1000A, QT_TRANSLATE_NOOP("FG_Tracker_err", "error saving stage files.")},
    {0x1000B, QT_TRANSLATE_NOOP("FG_Tracker_err", "error sending data to protocol application.")},
    {0x1000C, QT_TRANSLATE_NOOP("FG_Tracker_err", "illegal value in command parameters.")},
    {0x1000D, QT_TRANSLATE_NOOP("FG_Tracker_err", "cannot start without reference images.")}};
} // namespace

void OnlineTrackerCommands::translateTrackerResultCode(std::int32_t code, ErrorLog* log) const
{
  const auto found = std::find_if(std::begin(trackerCodes), std::end(trackerCodes),
                                  [code](const TrackerCode& entry) { return entry.code == code; });
  if (found == std::end(trackerCodes))
    *log << translate("FG_Tracker_err", "internal tracker error code: %1").arg(code);
  else
    *log << translate("FG_Tracker_err", found->message);
  *log << END_LOG;
}

QString OnlineTrackerCommands::getAllResultCodes()
{
  QString list;
  for (const TrackerCode& entry : trackerCodes)
    list += QString::number(entry.code) + QLatin1String(": ") + QLatin1String(entry.message) + QLatin1String("\n\n");
  return list;
}

} // namespace Kyb::FG
