#pragma once

#include "object_global.h"

#include <QString>
#include <cstdint>
#include <map>

namespace Kyb
{
// Small ids for texts: the same id for the same text, 0, 1, 2, ... in the
// order of first request. Nothing is ever removed.
class KYBOBJECT_EXPORT UniqueIdCreator
{
public:
  std::uint32_t getUniqueId(const QString& text);
  bool existUniqueId(const QString& text) const { return m_ids.count(text) != 0; }
  // Empty when no text has the id.
  QString getIdText(std::uint32_t id) const;

private:
  std::map<QString, std::uint32_t> m_ids;
};

} // namespace Kyb
