#include "kyb_script_item_name.h"

#include "KybMutex.h"
#include "kyb_error.h"
#include "kyb_never_destroyed.h"
#include "token_identifier.h"

#include <QStringList>
#include <cstdint>
#include <map>

namespace Kyb
{
namespace
{
struct ItemRegistry
{
  Mutex lock;
  std::uint64_t itemNumber = 0;
  std::map<QString, ScriptItemName*> items;
};

// Built on first use, so that items created during another library's static
// initialisation find it ready, and never destroyed, so that items held in
// statics made before it (by tests, benchmarks, plug-ins) can still leave it at exit.
ItemRegistry& registry()
{
  static NeverDestroyed<ItemRegistry> instance;
  return instance.get();
}

// Reads one index value: decimal digits (possibly none) ending in a "/" that
// something follows. Returns the position after the "/", or -1.
qsizetype readIndexValue(const QString& text, qsizetype pos, std::uint32_t* value)
{
  if (pos >= text.size())
    return -1;
  std::uint32_t result = 0;
  while (text[pos].isDigit())
  {
    result = result * 10u + static_cast<std::uint32_t>(text[pos].digitValue());
    if (++pos == text.size())
      return -1;
  }
  if (text[pos] != QLatin1Char('/') || ++pos == text.size())
    return -1;
  *value = result;
  return pos;
}

// Reads `dimensions` index values from position 1 on; the position after the
// last "/", or -1.
qsizetype readIndex(const QString& text, std::uint32_t dimensions, IndexIdentifier* index)
{
  qsizetype pos = 1;
  index->setDimensions(dimensions);
  for (std::uint32_t i = 0; i < dimensions; ++i)
  {
    std::uint32_t value = 0;
    pos = readIndexValue(text, pos, &value);
    if (pos < 0)
      return -1;
    index->setIndex(i, value);
  }
  return pos;
}

struct ParsedItemText
{
  QString itemName;
  QString stageName;
  bool hasStage = false;
};

// Splits an item text into its names, writing the index as soon as it is known;
// false for a malformed text.
bool parseItemText(const QString& text, IndexIdentifier* index, ParsedItemText* parsed)
{
  const char16_t form = text[0].unicode();
  if (form == u'I')
  {
    *index = IndexIdentifier::NO_INDEX;
    parsed->itemName = text;
    return true;
  }
  if (form == u'A' || form == u'B' || form == u'C')
  {
    IndexIdentifier read;
    const qsizetype pos = readIndex(text, form - u'A' + 1, &read);
    if (pos < 0)
      return false;
    *index = read;
    parsed->itemName = text.mid(pos);
    return true;
  }
  qsizetype nameStart = 1;
  if (form == u'S')
  {
    if (!text.contains(QLatin1Char('/')))
      return false;
    *index = IndexIdentifier::NO_INDEX;
  }
  else if (form == u'T' || form == u'U' || form == u'V')
  {
    IndexIdentifier read;
    nameStart = readIndex(text, form - u'T' + 1, &read);
    if (nameStart < 0)
      return false;
    *index = read;
  }
  else
    return false;
  const qsizetype slash = text.indexOf(QLatin1Char('/'), nameStart);
  if (slash < 0)
    return false;
  parsed->itemName = text.mid(nameStart, slash - nameStart);
  parsed->stageName = text.mid(slash + 1);
  parsed->hasStage = true;
  return true;
}

ScriptItemName* findItem(const std::map<QString, ScriptItemName*>& items, const QString& name)
{
  const auto found = items.find(name);
  return found == items.end() ? nullptr : found->second;
}
} // namespace

ScriptItemName::ScriptItemName()
{
  ItemRegistry& items = registry();
  AutoMutex locker(&items.lock);
  m_itemName = QStringLiteral("I!#:") + QString::number(items.itemNumber++);
  items.items[m_itemName] = this;
}

ScriptItemName::ScriptItemName(const ScriptItemName&) : ScriptItemName() {}

ScriptItemName::~ScriptItemName()
{
  ItemRegistry& items = registry();
  AutoMutex locker(&items.lock);
  items.items.erase(m_itemName);
}

QString ScriptItemName::getItem(const IndexIdentifier& index) const
{
  return getItem(index, NO_STAGE_ITEM);
}

QString ScriptItemName::getItem(const IndexIdentifier& index, const ScriptItemName* stageItem) const
{
  const std::uint32_t dimensions = index.getDimensions();
  if (dimensions > IndexIdentifier::MAX_DIMENSIONS)
    KYB_PROG_ERROR("invalid script item index");
  if (dimensions == 0 && stageItem == NO_STAGE_ITEM)
    return m_itemName;

  QStringList parts;
  for (std::uint32_t i = 0; i < dimensions; ++i)
    parts.append(QString::number(index.getIndex(i)));
  parts.append(m_itemName);
  if (stageItem != NO_STAGE_ITEM)
    parts.append(stageItem->m_itemName);
  const char16_t form = stageItem == NO_STAGE_ITEM ? u'A' + (dimensions - 1) : u'S' + dimensions;
  return QChar(form) + parts.join(QLatin1Char('/'));
}

ScriptItemName* ScriptItemName::getObject(QString item, IndexIdentifier* index, ScriptItemName** stageItem)
{
  if (item.size() < 5)
    return nullptr;
  ParsedItemText parsed;
  if (!parseItemText(item, index, &parsed))
    return nullptr;

  ItemRegistry& items = registry();
  AutoMutex locker(&items.lock);
  ScriptItemName* found = findItem(items.items, parsed.itemName);
  if (!found)
    return nullptr;
  ScriptItemName* stage = nullptr;
  if (parsed.hasStage)
  {
    stage = findItem(items.items, parsed.stageName);
    if (!stage)
      return nullptr;
  }
  *stageItem = stage;
  return found;
}

ScriptItemName* ScriptItemName::getObject(QString item, IndexIdentifier* index)
{
  ScriptItemName* stageItem = NO_STAGE_ITEM;
  ScriptItemName* found = getObject(std::move(item), index, &stageItem);
  return stageItem == NO_STAGE_ITEM ? found : nullptr;
}

} // namespace Kyb
