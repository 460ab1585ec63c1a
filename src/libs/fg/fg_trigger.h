#pragma once

#include "fg_global.h"

#include <QString>
#include <array>
#include <cstdint>
#include <vector>

namespace Kyb::FG
{
KYBFGRABBER_EXPORT extern const char* const TBOX_LIST_FILENAME;
KYBFGRABBER_EXPORT extern const char* const TBOX_AD_FILENAME;
KYBFGRABBER_EXPORT extern const char* const TBOX_TOC_FILENAME;

// The trigger list's state as the server reports it; the client passes it on.
enum TBoxStatus_t : std::int32_t
{
};

constexpr std::uint32_t TRIGGER_SIGNAL_SIZE = 16;
constexpr std::uint32_t TRIGGER_RESULT_SIZE = 136;
constexpr std::uint32_t FILE_NAME_RECORD_SIZE = 2048; // a text field

// The request of a trigger signal; the meaning of a to e is the server's.
KYBFGRABBER_EXPORT std::array<char, TRIGGER_SIGNAL_SIZE> triggerSignalRecord(std::uint32_t a, std::uint32_t b, bool c,
                                                                             bool d, std::uint32_t e);
// The valid values of a trigger result, at most the record's 16.
KYBFGRABBER_EXPORT std::vector<double> triggerResultValues(const std::array<char, TRIGGER_RESULT_SIZE>& record);
// A file name in UTF-8, cut so that it stays zero-terminated.
KYBFGRABBER_EXPORT std::array<char, FILE_NAME_RECORD_SIZE> fileNameRecord(const QString& fileName);

} // namespace Kyb::FG
