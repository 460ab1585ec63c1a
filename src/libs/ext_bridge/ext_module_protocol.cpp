#include "ext_module_protocol.h"

#include "ext_data.h"
#include "ext_module_log.h"
#include "ext_os.h"

namespace ExtModule
{
namespace Protocol
{

std::string connectionKey(const std::string& moduleName, const std::string& clientPid, const std::string& suffix)
{
  std::string key = KEY_PREFIX + moduleName;
  if (!clientPid.empty())
    key += "-" + clientPid;
  return key + suffix;
}

std::string sharedMemoryKey(const std::string& moduleName, int pid, const std::string& suffix)
{
  return KEY_PREFIX + moduleName + "-" + StringTools::number(pid) + suffix;
}

std::string logFileName(const std::string& keyStem, const char* sideSuffix)
{
  const std::string dir = OS::getChannelDir(the_log_object);
  return dir.empty() ? std::string() : dir + keyStem + sideSuffix;
}

void Handshake::write(Data* data) const
{
  data->addString(versionText);
  data->addUInt(internalVersion);
  data->addString(moduleName);
  data->addUInt(protocolVersion);
  data->addInt(clientPid);
  data->addUInt(sharedMemorySize);
}

} // namespace Protocol
} // namespace ExtModule
