#pragma once

#include <cstdint>
#include <span>

namespace Kyb
{
class ErrorLog;
class Grabber;

namespace FG
{
// One remote call of the sensor objects through the grabber's command
// connection: the request record goes out, the fixed-size reply record is
// read into reply. A refusal or a broken connection puts the translated
// result code into log and returns false; code, when given, receives it.
bool callServer(Grabber& grabber, std::int32_t function, std::span<const char> request, std::span<char> reply,
                ErrorLog* log, std::int32_t* code = nullptr);

} // namespace FG
} // namespace Kyb
