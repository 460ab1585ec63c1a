#pragma once

#include "ext_bridge_global.h"

#include <string>

namespace ExtModule
{

class Data;

// What the module client and the module server agree on: message types, names
// and the handshake record.
namespace Protocol
{

constexpr char MESSAGE_OK = 'O';       // handshake (to the module) or positive reply
constexpr char MESSAGE_FUNCTION = 'F'; // function request; id = function number
constexpr char MESSAGE_ERROR = 'E';    // error reply; id = ModuleError code
constexpr char MESSAGE_QUIT = 'Q';     // quit request

constexpr const char* KEY_PREFIX = "ZUV-Module-";
constexpr const char* CONNECTION_SUFFIX = "-LINK1";
constexpr const char* SHARED_MEMORY_SUFFIX = "-SHMEM";

// "ZUV-Module-<name>[-<client pid>]<suffix>"; the number is left out when empty
// (a module started by hand).
EXTBRIDGE_EXPORT std::string connectionKey(const std::string& moduleName, const std::string& clientPid,
                                           const std::string& suffix);
// "ZUV-Module-<name>-<pid><suffix>", always with the number.
EXTBRIDGE_EXPORT std::string sharedMemoryKey(const std::string& moduleName, int pid, const std::string& suffix);
// Log file of a side ("-C.log" client, "-S.log" server) for the connection key
// without suffix, in the private channel directory that both sides compute alike.
EXTBRIDGE_EXPORT std::string logFileName(const std::string& keyStem, const char* sideSuffix);

// The first message of the client, in this order on the wire.
struct EXTBRIDGE_EXPORT Handshake
{
  std::string versionText;
  unsigned int internalVersion = 0;
  std::string moduleName;
  unsigned int protocolVersion = 0;
  int clientPid = 0;
  unsigned int sharedMemorySize = 0;

  void write(Data* data) const;
};

} // namespace Protocol
} // namespace ExtModule
