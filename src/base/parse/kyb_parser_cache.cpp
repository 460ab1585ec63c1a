#include "kyb_parser_cache.h"

#include "kyb_parse_getters.h"

#include "kyb_parse_checks.h"
#include "kyb_parse_types.h"

#include "BaPoint2d.h"
#include "BaPoint3d.h"
#include "kyb_color.h"
#include "kyb_font.h"
#include "kyb_struct_vector.h"
#include "kyb_text_tools.h"

#include <QStringList>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cstring>

namespace Kyb
{
namespace
{
template <class T>
const T* contentOf(const ParserCache::ElementBase* element)
{
  const auto* typed = dynamic_cast<const ParserCache::Element<T>*>(element);
  return typed ? &typed->content : nullptr;
}

[[noreturn]] void throwTypeError(const char* typeError, const QString& name)
{
  throwParamError("Kyb_Parse_err", typeError, name);
}

template <class T>
const T& contentOf(const ParserCache::ElementBase* element, const QString& name, const char* typeError)
{
  const T* value = contentOf<T>(element);
  if (!value)
    throwTypeError(typeError, name);
  return *value;
}

std::vector<QString> unquoted(std::vector<QString> texts)
{
  for (QString& text : texts)
    text = unquotePythonString(text);
  return texts;
}

bool containsTrimmed(const std::vector<QString>& texts, const QString& wanted)
{
  for (const QString& text : texts)
    if (text.trimmed() == wanted)
      return true;
  return false;
}

void append(StructVector<unsigned char>* out, const StructVector<unsigned char>& data)
{
  const uint32_t at = out->size();
  out->resize(at + data.size());
  if (data.size())
    std::memcpy(out->data() + at, data.data(), data.size());
}

} // namespace

ParserCache::ElementBase::~ElementBase() = default;

ParserCache::ParserCache() = default;

ParserCache::ParserCache(const ParserCache& other)
{
  *this = other;
}

ParserCache& ParserCache::operator=(const ParserCache& other)
{
  if (this == &other)
    return *this;
  m_elements.clear();
  m_unordered.clear();
  m_index.clear();
  m_index.reserve(other.m_index.size());
  m_unordered.reserve(std::size_t(other.m_index.size()));
  const auto copy = [&](const QString& name, const ElementBase& element) {
    std::unique_ptr<const ElementBase> clone = element.clone();
    m_index.insert(name, Slot{clone.get(), other.m_index.value(name).read});
    m_unordered.emplace_back(name, std::move(clone));
  };
  const std::lock_guard lock(other.m_orderMutex);
  for (const auto& [name, element] : other.m_elements)
    copy(name, *element);
  for (const auto& [name, element] : other.m_unordered)
    copy(name, *element);
  m_readCount = other.m_readCount;
  m_duplicateKeys = other.m_duplicateKeys;
  return *this;
}

ParserCache::~ParserCache() = default;

void ParserCache::addElement(const QString& name, std::unique_ptr<const ElementBase> element)
{
  Slot& slot = m_index[name];
  if (slot.element)
  {
    m_duplicateKeys.insert(name);
    return;
  }
  slot.element = element.get();
  try
  {
    m_unordered.emplace_back(name, std::move(element));
  }
  catch (...)
  {
    m_index.remove(name);
    throw;
  }
}

const ParserCache::ElementMap& ParserCache::orderedElements() const
{
  const std::lock_guard lock(m_orderMutex);
  for (auto& [name, element] : m_unordered)
    m_elements.emplace(std::move(name), std::move(element));
  m_unordered.clear();
  return m_elements;
}

bool ParserCache::parameterExists(const QString& name) const
{
  const auto found = m_index.constFind(name);
  return found != m_index.cend() && !found->read;
}

bool ParserCache::isDuplicateKey(const QString& name) const
{
  return m_duplicateKeys.count(name) != 0;
}

void ParserCache::checkEmptyParameters() const
{
  if (empty())
    return;
  QStringList unread;
  for (auto entry = m_index.cbegin(); entry != m_index.cend(); ++entry)
    if (!entry->read)
      unread.append(entry.key());
  std::sort(unread.begin(), unread.end());
  throwParamError("Kyb_Parse_err", "unknown parameters: %1", unread.join(QLatin1String(", ")));
}

ParserCache::Slot& ParserCache::getElement(const QString& name)
{
  const auto found = m_index.find(name);
  if (found == m_index.end() || found->read)
    throwParamError("Kyb_Parse_err", "unknown parameter: %1", name);
  return *found;
}

const ParserCache::ElementBase* ParserCache::getVectorElement(Slot& slot)
{
  if (!contentOf<EmptyVector>(slot.element))
    return slot.element;
  markRead(slot);
  return nullptr;
}

void ParserCache::markRead(Slot& slot)
{
  if (slot.read)
    return;
  slot.read = true;
  ++m_readCount;
}

// Marks the name read only once every check has passed: a failed getter leaves
// the parameter for another attempt.
template <class T>
T ParserCache::take(const QString& name, const char* typeError)
{
  Slot& slot = getElement(name);
  T value = contentOf<T>(slot.element, name, typeError);
  markRead(slot);
  return value;
}

QString ParserCache::takeString(const QString& name, const char* typeError)
{
  return unquotePythonString(take<QString>(name, typeError));
}

template <class T>
std::vector<T> ParserCache::takeVector(const QString& name, const char* typeError, unsigned int minCount,
                                       unsigned int maxCount)
{
  Slot& slot = getElement(name);
  const ElementBase* element = getVectorElement(slot);
  if (!element)
    return {};
  const auto& values = contentOf<std::vector<T>>(element, name, typeError);
  checkVectorSize(values, name, minCount, maxCount);
  markRead(slot);
  return values;
}

std::vector<QString> ParserCache::takeStringVector(const QString& name, const char* typeError, unsigned int minCount,
                                                   unsigned int maxCount)
{
  return unquoted(takeVector<QString>(name, typeError, minCount, maxCount));
}

bool ParserCache::getBool(const QString& name)
{
  return take<bool>(name, QT_TRANSLATE_NOOP("Kyb_Parse_err", "parameter '%1' found, but is not of type 'bool'"));
}

int ParserCache::getInt(const QString& name, int min, int max)
{
  Slot& slot = getElement(name);
  const int value = contentOf<int>(
      slot.element, name, QT_TRANSLATE_NOOP("Kyb_Parse_err", "parameter '%1' found, but is not of type 'int'"));
  checkRange(name, value, min, max);
  markRead(slot);
  return value;
}

double ParserCache::getDouble(const QString& name, double min, double max)
{
  Slot& slot = getElement(name);
  const ElementBase* element = slot.element;
  double value;
  if (const double* real = contentOf<double>(element))
    value = *real;
  else if (const int* integer = contentOf<int>(element))
    value = *integer;
  else if (const std::int64_t* wide = contentOf<std::int64_t>(element))
    value = double(*wide);
  else
    throwTypeError(
        QT_TRANSLATE_NOOP("Kyb_Parse_err", "parameter '%1' found, but is neither of type 'double' nor or type 'int'"),
        name);
  // The stored value is returned, not the one moved onto a bound.
  checkRange(name, value, min, max);
  markRead(slot);
  return value;
}

QString ParserCache::getString(const QString& name)
{
  return takeString(name, QT_TRANSLATE_NOOP("Kyb_Parse_err", "parameter '%1' found, but is not of type 'string'"));
}

QString ParserCache::getFile(const QString& name)
{
  return takeString(name, QT_TRANSLATE_NOOP("Kyb_Parse_err", "parameter '%1' found, but is not of type 'file'"));
}

QString ParserCache::getDirectory(const QString& name)
{
  return takeString(name, QT_TRANSLATE_NOOP("Kyb_Parse_err", "parameter '%1' found, but is not of type 'directory'"));
}

Parse::Date ParserCache::getDate(const QString& name)
{
  return take<Parse::Date>(name, QT_TRANSLATE_NOOP("Kyb_Parse_err", "parameter '%1' found, but is not of type 'date'"));
}

Color ParserCache::getColor(const QString& name)
{
  return take<Color>(name, QT_TRANSLATE_NOOP("Kyb_Parse_err", "parameter '%1' found, but is not of type 'color'"));
}

BaVec2d<double> ParserCache::getVec2d(const QString& name)
{
  return take<BaVec2d<double>>(name,
                               QT_TRANSLATE_NOOP("Kyb_Parse_err", "parameter '%1' found, but is not of type 'vec2d'"));
}

BaVec3d<double> ParserCache::getVec3d(const QString& name)
{
  return take<BaVec3d<double>>(name,
                               QT_TRANSLATE_NOOP("Kyb_Parse_err", "parameter '%1' found, but is not of type 'vec3d'"));
}

BaVec2d<int> ParserCache::getTuple(const QString& name)
{
  return take<BaVec2d<int>>(name,
                            QT_TRANSLATE_NOOP("Kyb_Parse_err", "parameter '%1' found, but is not of type 'tuple'"));
}

BaVec3d<int> ParserCache::getTriple(const QString& name)
{
  return take<BaVec3d<int>>(name,
                            QT_TRANSLATE_NOOP("Kyb_Parse_err", "parameter '%1' found, but is not of type 'triple'"));
}

BaPoint2d<double> ParserCache::getPoint2d(const QString& name)
{
  return take<BaPoint2d<double>>(
      name, QT_TRANSLATE_NOOP("Kyb_Parse_err", "parameter '%1' found, but is not of type 'point2d'"));
}

BaPoint3d<double> ParserCache::getPoint3d(const QString& name)
{
  return take<BaPoint3d<double>>(
      name, QT_TRANSLATE_NOOP("Kyb_Parse_err", "parameter '%1' found, but is not of type 'point3d'"));
}

Font ParserCache::getFont(const QString& name)
{
  return take<Font>(name, QT_TRANSLATE_NOOP("Kyb_Parse_err", "parameter '%1' found, but is not of type 'font'"));
}

static const char* const LIST_TYPE_ERROR =
    QT_TRANSLATE_NOOP("Kyb_Parse_err", "parameter '%1' found, but is not of type 'list'");

unsigned int ParserCache::getList(const QString& name, const std::vector<QString>& choices)
{
  Slot& slot = getElement(name);
  const ListParameter& list = contentOf<ListParameter>(slot.element, name, LIST_TYPE_ERROR);
  if (containsTrimmed(list.items, list.chosen))
  {
    for (size_t index = 0; index < choices.size(); ++index)
    {
      if (choices[index].trimmed() == list.chosen)
      {
        markRead(slot);
        return unsigned(index);
      }
    }
  }
  throwParamError("Kyb_Parse_err", "invalid list value for parameter: %1", list.chosen);
}

unsigned int ParserCache::getList(const QString& name, const QString& choice1, const QString& choice2,
                                  const QString& choice3, const QString& choice4, const QString& choice5,
                                  const QString& choice6, const QString& choice7, const QString& choice8)
{
  return getList(name, compactListItems(choice1, choice2, choice3, choice4, choice5, choice6, choice7, choice8));
}

QString ParserCache::getList(const QString& name, std::vector<QString>* items)
{
  Slot& slot = getElement(name);
  const ListParameter& list = contentOf<ListParameter>(slot.element, name, LIST_TYPE_ERROR);
  markRead(slot);
  if (items)
    *items = list.items;
  return list.chosen;
}

std::vector<QString> ParserCache::getListVector(const QString& name, std::vector<QString>* items)
{
  ListVector list = take<ListVector>(
      name, QT_TRANSLATE_NOOP("Kyb_Parse_err", "parameter '%1' found, but is not of type 'list vector'"));
  if (items)
    *items = std::move(list.items);
  return std::move(list.chosen);
}

void ParserCache::getBinary(const QString& name, StructVector<unsigned char>* out, std::uint32_t maxSize)
{
  Slot& slot = getElement(name);
  const std::string& text = contentOf<std::string>(
      slot.element, name, QT_TRANSLATE_NOOP("Kyb_Parse_err", "parameter '%1' found, but is not of type 'binary'"));
  // Decoded aside, so that a damaged block or a decompression bomb never
  // reaches the caller's vector. A plain payload replaces its content, an
  // inflated one is appended to it.
  StructVector<unsigned char> payload;
  bool compressed = false;
  decodeBinaryBlock(text, &payload, maxSize, &compressed);
  if (compressed)
    append(out, payload);
  else
    *out = std::move(payload);
  markRead(slot);
}

std::vector<bool> ParserCache::getBoolVector(const QString& name, unsigned int minCount, unsigned int maxCount)
{
  return takeVector<bool>(name,
                          QT_TRANSLATE_NOOP("Kyb_Parse_err", "parameter '%1' found, but is not of type 'bool vector'"),
                          minCount, maxCount);
}

std::vector<int> ParserCache::getIntVector(const QString& name, int min, int max, unsigned int minCount,
                                           unsigned int maxCount)
{
  Slot& slot = getElement(name);
  const ElementBase* element = getVectorElement(slot);
  if (!element)
    return {};
  std::vector<int> values = contentOf<std::vector<int>>(
      element, name, QT_TRANSLATE_NOOP("Kyb_Parse_err", "parameter '%1' found, but is not of type 'integer vector'"));
  checkVectorRange(minCount, maxCount, &values, name, min, max);
  markRead(slot);
  return values;
}

std::vector<double> ParserCache::getDoubleVector(const QString& name, double min, double max, unsigned int minCount,
                                                 unsigned int maxCount)
{
  Slot& slot = getElement(name);
  const ElementBase* element = getVectorElement(slot);
  if (!element)
    return {};
  std::vector<double> values;
  if (const auto* reals = contentOf<std::vector<double>>(element))
    values = *reals;
  else if (const auto* integers = contentOf<std::vector<int>>(element))
    values.assign(integers->begin(), integers->end());
  else if (const auto* wide = contentOf<std::vector<std::int64_t>>(element))
    values.assign(wide->begin(), wide->end());
  else
    throwTypeError(QT_TRANSLATE_NOOP("Kyb_Parse_err",
                                     "parameter '%1' found, but is neither of type 'double vector' nor 'int vector'"),
                   name);
  checkVectorRange(minCount, maxCount, &values, name, min, max);
  markRead(slot);
  return values;
}

std::vector<QString> ParserCache::getStringVector(const QString& name, unsigned int minCount, unsigned int maxCount)
{
  return takeStringVector(
      name, QT_TRANSLATE_NOOP("Kyb_Parse_err", "parameter '%1' found, but is not of type 'string vector'"), minCount,
      maxCount);
}

std::vector<QString> ParserCache::getFileVector(const QString& name, unsigned int minCount, unsigned int maxCount)
{
  return takeStringVector(name,
                          QT_TRANSLATE_NOOP("Kyb_Parse_err", "parameter '%1' found, but is not of type 'file vector'"),
                          minCount, maxCount);
}

std::vector<QString> ParserCache::getDirectoryVector(const QString& name, unsigned int minCount, unsigned int maxCount)
{
  return takeStringVector(
      name, QT_TRANSLATE_NOOP("Kyb_Parse_err", "parameter '%1' found, but is not of type 'directory vector'"), minCount,
      maxCount);
}

std::vector<Parse::Date> ParserCache::getDateVector(const QString& name, unsigned int minCount, unsigned int maxCount)
{
  return takeVector<Parse::Date>(
      name, QT_TRANSLATE_NOOP("Kyb_Parse_err", "parameter '%1' found, but is not of type 'date vector'"), minCount,
      maxCount);
}

std::vector<Color> ParserCache::getColorVector(const QString& name, unsigned int minCount, unsigned int maxCount)
{
  return takeVector<Color>(
      name, QT_TRANSLATE_NOOP("Kyb_Parse_err", "parameter '%1' found, but is not of type 'color vector'"), minCount,
      maxCount);
}

std::vector<BaVec2d<double>> ParserCache::getVec2dVector(const QString& name, unsigned int minCount,
                                                         unsigned int maxCount)
{
  return takeVector<BaVec2d<double>>(
      name, QT_TRANSLATE_NOOP("Kyb_Parse_err", "parameter '%1' found, but is not of type 'vec2d vector'"), minCount,
      maxCount);
}

std::vector<BaVec3d<double>> ParserCache::getVec3dVector(const QString& name, unsigned int minCount,
                                                         unsigned int maxCount)
{
  return takeVector<BaVec3d<double>>(
      name, QT_TRANSLATE_NOOP("Kyb_Parse_err", "parameter '%1' found, but is not of type 'vec3d vector'"), minCount,
      maxCount);
}

std::vector<BaVec2d<int>> ParserCache::getTupleVector(const QString& name, unsigned int minCount, unsigned int maxCount)
{
  return takeVector<BaVec2d<int>>(
      name, QT_TRANSLATE_NOOP("Kyb_Parse_err", "parameter '%1' found, but is not of type 'tuple vector'"), minCount,
      maxCount);
}

std::vector<BaVec3d<int>> ParserCache::getTripleVector(const QString& name, unsigned int minCount,
                                                       unsigned int maxCount)
{
  return takeVector<BaVec3d<int>>(
      name, QT_TRANSLATE_NOOP("Kyb_Parse_err", "parameter '%1' found, but is not of type 'triple vector'"), minCount,
      maxCount);
}

std::vector<BaPoint2d<double>> ParserCache::getPoint2dVector(const QString& name, unsigned int minCount,
                                                             unsigned int maxCount)
{
  return takeVector<BaPoint2d<double>>(
      name, QT_TRANSLATE_NOOP("Kyb_Parse_err", "parameter '%1' found, but is not of type 'point2d vector'"), minCount,
      maxCount);
}

std::vector<BaPoint3d<double>> ParserCache::getPoint3dVector(const QString& name, unsigned int minCount,
                                                             unsigned int maxCount)
{
  return takeVector<BaPoint3d<double>>(
      name, QT_TRANSLATE_NOOP("Kyb_Parse_err", "parameter '%1' found, but is not of type 'point3d vector'"), minCount,
      maxCount);
}

void ParserCache::createFromParameterString(const QString& prefix, Font* font)
{
  const auto key = [&](QLatin1String parameter) { return prefix + QLatin1Char('_') + parameter; };
  if (const QString name = key(Font::PARAM_FAMILY); parameterExists(name))
    font->setFamily(getString(name));
  if (const QString name = key(Font::PARAM_SIZE); parameterExists(name))
    font->setSize(getDouble(name, 0.0, DBL_MAX));
  if (const QString name = key(Font::PARAM_STYLE); parameterExists(name))
  {
    const std::uint32_t bits = fontStyleBits(getStringVector(name, 0, INT_MAX));
    font->setStyle(bits | (font->getStyle() & Font::getEffectsMask()));
  }
  if (const QString name = key(Font::PARAM_UNDERLINE); parameterExists(name))
    font->setUnderline(getBool(name));
  if (const QString name = key(Font::PARAM_STRIKEOUT); parameterExists(name))
    font->setStrikeout(getBool(name));
}

} // namespace Kyb
