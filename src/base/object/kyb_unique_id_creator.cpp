#include "kyb_unique_id_creator.h"

namespace Kyb
{
std::uint32_t UniqueIdCreator::getUniqueId(const QString& text)
{
  return m_ids.try_emplace(text, std::uint32_t(m_ids.size())).first->second;
}

QString UniqueIdCreator::getIdText(std::uint32_t id) const
{
  for (const auto& [text, textId] : m_ids)
    if (textId == id)
      return text;
  return QString();
}

} // namespace Kyb
