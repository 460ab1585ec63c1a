#include "abm_progress.h"

namespace Kyb::ABM
{

Mutex Progress::_mutex_progress;
std::uint32_t Progress::_next_id = 0;
std::map<std::uint32_t, Progress::Info> Progress::_info_map;
std::vector<Progress::Info> Progress::_info_log;

unsigned int Progress::registerJob(const QString& name)
{
  _mutex_progress.lock();
  Info& info = _info_map[_next_id];
  info = Info();
  info.name = name;
  const unsigned int id = _next_id++;
  _mutex_progress.unlock("Kyb::ABM::Progress::registerJob", "abm_progress", __LINE__);
  return id;
}

void Progress::setInfo(unsigned int id, const Info& info)
{
  _mutex_progress.lock();
  Info& entry = _info_map[id];
  const QString name = entry.name;
  entry = info;
  entry.name = name;
  _mutex_progress.unlock("Kyb::ABM::Progress::setInfo", "abm_progress", __LINE__);
}

void Progress::unregisterJob(unsigned int id)
{
  _mutex_progress.lock();
  _info_log.push_back(_info_map[id]);
  _info_map.erase(id);
  _mutex_progress.unlock("Kyb::ABM::Progress::unregisterJob", "abm_progress", __LINE__);
}

std::vector<Progress::Info> Progress::getInfo()
{
  _mutex_progress.lock();
  std::vector<Info> infos;
  infos.reserve(_info_map.size());
  for (const auto& [id, info] : _info_map)
    infos.push_back(info);
  _mutex_progress.unlock("Kyb::ABM::Progress::getInfo", "abm_progress", __LINE__);
  return infos;
}

std::vector<Progress::Info> Progress::getLog()
{
  _mutex_progress.lock();
  std::vector<Info> log = _info_log;
  _mutex_progress.unlock("Kyb::ABM::Progress::getLog", "abm_progress", __LINE__);
  return log;
}

void Progress::clearLog()
{
  _mutex_progress.lock();
  _info_log.clear();
  _mutex_progress.unlock("Kyb::ABM::Progress::clearLog", "abm_progress", __LINE__);
}

} // namespace Kyb::ABM
