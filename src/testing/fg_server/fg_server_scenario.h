#pragma once

#include "fg_server_global.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace FGStandIn
{
// A message the stand-in pushes to the client after it answered a call.
struct Push
{
  enum Channel
  {
    VIDEO,
    THREAD
  };
  Channel channel = VIDEO;
  int code = 0;
  int value = 0;             // buffer number or error code on VIDEO, tag on THREAD
  std::vector<char> payload; // THREAD only, sent right behind the header
  bool expectAck = true;     // a malformed message gets none
};

// How the stand-in answers one call. Unset parts come from its own model.
struct Answer
{
  bool hasStatus = false;
  int status = 0;
  bool hasCode = false;
  int code = 0;
  bool hasRecord = false;
  std::vector<char> record;      // padded with zeros to the function's record size
  bool closeAfterHeader = false; // read the request header, then drop every connection
  bool neverReply = false;       // read the request, answer nothing
  bool exitWithoutReply = false; // read the request, then end as if the process died
  bool hasTexture = false;       // images snapped by this call show the texture, not the ramp
  double textureX = 0.0;
  double textureY = 0.0;
  std::vector<Push> pushes;

  // Takes over every part that other sets.
  void merge(const Answer& other);
};

// The script of a test: answers per function, for every call or for the n-th
// call (counted from 1). One rule a line, '#' starts a comment:
//   <function> [@<call>] status <int>
//   <function> [@<call>] code <int>
//   <function> [@<call>] record <hex bytes>
//   <function> [@<call>] close | hang | exit
//   <function> [@<call>] texture <shift x> <shift y>
//   <function> [@<call>] video <code> <value>
//   <function> [@<call>] thread <code> <tag> [<hex bytes>]
// A record replaces the image model's answer (and its result code).
// A push waits for the client's acknowledgement unless "noack" ends its line;
// the asynchronous error (video code 85) never has one.
// Numbers take a 0x prefix; hex bytes may be split by blanks. Function 65535
// is the handshake, so its pushes follow the connection of all channels.
class FGSERVER_EXPORT Scenario
{
public:
  bool load(const std::string& path, std::string* error);
  bool parse(const std::string& text, std::string* error);
  // The rule for every call, overridden by the rule of this call.
  Answer answerFor(int function, unsigned int call) const;

private:
  bool parseLine(const std::string& line, std::string* error);

  std::map<std::pair<int, unsigned int>, Answer> m_answers; // call 0: every call
};

} // namespace FGStandIn
