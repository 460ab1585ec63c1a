#pragma once

#include <cstdint>
#include <span>

namespace Kyb::FG
{
// One result code of the grabber server. The list text is what the code list
// shows; it is null where it equals the message.
struct ResultCodeText
{
  std::uint8_t step;
  std::int32_t code;
  const char* message;
  const char* listText;

  const char* textOfList() const { return listText ? listText : message; }
};

// The server's codes, grouped by step 1 to 12 and in list order within a step.
std::span<const ResultCodeText> grabberResultCodes();
// Null for a code the server does not know.
const ResultCodeText* findGrabberResultCode(std::int32_t code);
// Codes whose message is logged even when the caller asks for the brief form.
bool isAlwaysExplained(std::int32_t code);

} // namespace Kyb::FG
