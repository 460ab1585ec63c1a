#include "kyb_parse_getters.h"

#include "kyb_collector.h"
#include "kyb_param_error.h"
#include "kyb_parse_checks.h"
#include "kyb_parse_parameter.h"
#include "kyb_parse_types.h"
#include "kyb_parser_cache.h"

#include "BaPoint2d.h"
#include "BaPoint3d.h"
#include "BaVec2d.h"
#include "BaVec3d.h"
#include "kyb_base64.h"
#include "kyb_color.h"
#include "kyb_compress.h"
#include "kyb_font.h"
#include "kyb_struct_vector.h"
#include "kyb_text_tools.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cstring>
#include <iterator>

namespace Kyb
{
namespace
{
struct StyleWord
{
  QLatin1String word;
  std::uint32_t bit;
};

constexpr StyleWord STYLE_WORDS[] = {
    {Font::PARAM_STYLE_ITALIC, Font::ITALIC}, {Font::PARAM_STYLE_BOLD, Font::BOLD},
    {Font::PARAM_STYLE_LIGHT, Font::LIGHT},   {Font::PARAM_STYLE_DEMI_BOLD, Font::DEMI_BOLD},
    {Font::PARAM_STYLE_BLACK, Font::BLACK},
};

// One search pass: finds the parameter, checks its kind, cuts it out of the
// text and hands back the values gathered in the list of the expected kind.
template <class T>
std::vector<T> search(QString& text, const QString& name, Collector::State_t expected, std::vector<T> Collector::*list)
{
  Collector collector(name, expected);
  collector.parse(text);
  return std::move(collector.*list);
}

template <class T>
T searchOne(QString& text, const QString& name, Collector::State_t expected, std::vector<T> Collector::*list)
{
  std::vector<T> values = search(text, name, expected, list);
  checkCount(1u, values, name);
  return std::move(values.front());
}

template <class T>
std::vector<T> searchVector(QString& text, const QString& name, Collector::State_t expected,
                            std::vector<T> Collector::*list, unsigned int minCount, unsigned int maxCount)
{
  std::vector<T> values = search(text, name, expected, list);
  checkVectorSize(values, name, minCount, maxCount);
  return values;
}

std::vector<QString> unquoted(std::vector<QString> texts)
{
  for (QString& text : texts)
    text = unquotePythonString(text);
  return texts;
}

// A negative integer is never an unsigned value (it would wrap to a huge one).
unsigned int checkUnsigned(const QString& name, std::int64_t value, unsigned int min, unsigned int max)
{
  if (value < 0)
    throwParamError("Kyb_Parse_err", "value too small for parameter %3 (%1 < %2)", QString::number(value),
                    QString::number(min), name);
  return checkRange(name, unsigned(value), min, max);
}

// The index of the chosen entry among the caller's items, when it is one of
// the text's items as well.
unsigned int itemIndex(const QString& chosen, const std::vector<QString>& textItems, const std::vector<QString>& items)
{
  const auto equalsChosen = [&](const QString& item) { return item.trimmed() == chosen; };
  const auto found = std::find_if(items.begin(), items.end(), equalsChosen);
  if (std::none_of(textItems.begin(), textItems.end(), equalsChosen) || found == items.end())
    throwParamError("Kyb_Parse_err", "invalid list value for parameter: %1", chosen);
  return unsigned(found - items.begin());
}

struct ListValues
{
  std::vector<QString> chosen;
  std::vector<QString> items;
};

ListValues searchList(QString& text, const QString& name, Collector::State_t expected)
{
  Collector collector(name, expected);
  collector.parse(text);
  return {std::move(collector.chosenEntries), std::move(collector.admissibleEntries)};
}

StructVector<unsigned char> bytesOf(const std::string& text)
{
  StructVector<unsigned char> bytes;
  bytes.resize(std::uint32_t(text.size()));
  if (!text.empty())
    std::memcpy(bytes.data(), text.data(), text.size());
  return bytes;
}
} // namespace

void decodeBinaryBlock(const std::string& base64, StructVector<unsigned char>* data, std::uint32_t maxSize,
                       bool* compressed)
{
  StructVector<unsigned char> block;
  Base64::decode(bytesOf(base64), &block);
  const std::uint32_t size = block.size();
  if (size < 3)
    throwParamError("Kyb_Parse_err", "binary block too small, block is corrupted");
  const auto storedCrc = std::uint16_t(block[size - 1] << 8 | block[size - 2]);
  block.resize(size - 2);
  if (CRC16::compute(block) != storedCrc)
    throwParamError("Kyb_Parse_err", "binary block checksum does not match, block is corrupted");
  const bool zipped = block[size - 3] != 0;
  block.resize(size - 3);
  if (compressed)
    *compressed = zipped;
  if (!zipped)
  {
    *data = std::move(block);
    return;
  }
  // Inflated aside and bounded: neither a damaged stream nor a decompression
  // bomb reaches the caller's data.
  StructVector<unsigned char> inflated;
  if (!Decompress(block).read(&inflated, maxSize))
    throwParamError("Kyb_Parse_err", "decompressing binary block failed, block is corrupted");
  *data = std::move(inflated);
}

std::uint32_t fontStyleBits(const std::vector<QString>& words)
{
  std::uint32_t bits = 0;
  for (const QString& word : words)
  {
    const auto found = std::find_if(std::begin(STYLE_WORDS), std::end(STYLE_WORDS),
                                    [&](const StyleWord& style) { return style.word == word; });
    if (found == std::end(STYLE_WORDS))
      throwParamError("Parse_err", "unknown font style: %1", word);
    bits |= found->bit;
  }
  return bits;
}

std::vector<QString> fontStyleWords(std::uint32_t style)
{
  std::vector<QString> words;
  for (const StyleWord& entry : STYLE_WORDS)
    if (style & entry.bit)
      words.emplace_back(entry.word);
  return words;
}

// ---- Single values ---------------------------------------------------------

bool Parse::getBool(QString& text, const QString& name)
{
  return searchOne(text, name, Collector::BOOLEAN, &Collector::parsedBools);
}

// Integers beyond the signed range fail the range check.
int Parse::getInt(QString& text, const QString& name, int min, int max)
{
  const std::int64_t value = searchOne(text, name, Collector::INTEGER, &Collector::parsedInts);
  checkRange<std::int64_t>(name, value, min, max);
  return int(value);
}

unsigned int Parse::getUInt(QString& text, const QString& name, unsigned int min, unsigned int max)
{
  const std::int64_t value = searchOne(text, name, Collector::INTEGER, &Collector::parsedInts);
  return checkUnsigned(name, value, min, max);
}

// Returned unchanged: a value within the tolerance outside a bound is kept.
double Parse::getDouble(QString& text, const QString& name, double min, double max)
{
  const double value = searchOne(text, name, Collector::FLOAT, &Collector::parsedReals);
  checkRange(name, value, min, max);
  return value;
}

QString Parse::getString(QString& text, const QString& name)
{
  return unquotePythonString(searchOne(text, name, Collector::STRING, &Collector::parsedStrings));
}

QString Parse::getFile(QString& text, const QString& name)
{
  return unquotePythonString(searchOne(text, name, Collector::FILE, &Collector::parsedFiles));
}

void Parse::getFile(QString& text, const QString& name, File* file)
{
  Collector collector(name, Collector::FILE);
  collector.parse(text);
  checkCount(1u, collector.parsedFiles, name);
  file->setName(unquotePythonString(collector.parsedFiles.front()));
  file->setTypes(collector.parsedFileTypes);
}

QString Parse::getDirectory(QString& text, const QString& name)
{
  return unquotePythonString(searchOne(text, name, Collector::DIRECTORY, &Collector::parsedDirectories));
}

Parse::Date Parse::getDate(QString& text, const QString& name)
{
  return searchOne(text, name, Collector::DATE, &Collector::parsedDates);
}

Color Parse::getColor(QString& text, const QString& name)
{
  return searchOne(text, name, Collector::COLOR, &Collector::parsedColors);
}

BaVec2d<double> Parse::getVec2d(QString& text, const QString& name)
{
  return searchOne(text, name, Collector::VEC2D, &Collector::parsedVec2ds);
}

BaVec2d<double> Parse::getVec2dFromString(QString& text, const QString& name)
{
  return getVec2d(text, name);
}

BaVec3d<double> Parse::getVec3d(QString& text, const QString& name)
{
  return searchOne(text, name, Collector::VEC3D, &Collector::parsedVec3ds);
}

BaVec3d<double> Parse::getVec3dFromString(QString& text, const QString& name)
{
  return getVec3d(text, name);
}

BaVec2d<int> Parse::getTuple(QString& text, const QString& name)
{
  return searchOne(text, name, Collector::TUPLE, &Collector::parsedTuples);
}

BaVec3d<int> Parse::getTriple(QString& text, const QString& name)
{
  return searchOne(text, name, Collector::TRIPLE, &Collector::parsedTriples);
}

BaPoint2d<double> Parse::getPoint2d(QString& text, const QString& name)
{
  return searchOne(text, name, Collector::POINT2D, &Collector::parsedPoint2ds);
}

BaPoint3d<double> Parse::getPoint3d(QString& text, const QString& name)
{
  return searchOne(text, name, Collector::POINT3D, &Collector::parsedPoint3ds);
}

Font Parse::getFont(QString& text, const QString& name)
{
  return searchOne(text, name, Collector::FONT, &Collector::parsedFonts);
}

void Parse::getBinary(QString& text, const QString& name, StructVector<unsigned char>* data)
{
  const std::string base64 = searchOne(text, name, Collector::BINARY, &Collector::parsedBinaries);
  decodeBinaryBlock(base64, data, ParserCache::MAX_BINARY_SIZE);
}

// ---- Vectors ---------------------------------------------------------------

std::vector<bool> Parse::getBoolVector(QString& text, const QString& name, unsigned int minCount, unsigned int maxCount)
{
  return searchVector(text, name, Collector::BOOLEAN_VECTOR, &Collector::parsedBools, minCount, maxCount);
}

std::vector<int> Parse::getIntVector(QString& text, const QString& name, int min, int max, unsigned int minCount,
                                     unsigned int maxCount)
{
  std::vector<std::int64_t> values = search(text, name, Collector::INTEGER_VECTOR, &Collector::parsedInts);
  checkVectorRange<std::int64_t>(minCount, maxCount, &values, name, min, max);
  return {values.begin(), values.end()};
}

std::vector<unsigned int> Parse::getUIntVector(QString& text, const QString& name, unsigned int min, unsigned int max,
                                               unsigned int minCount, unsigned int maxCount)
{
  const std::vector<std::int64_t> values =
      searchVector(text, name, Collector::INTEGER_VECTOR, &Collector::parsedInts, minCount, maxCount);
  std::vector<unsigned int> checked;
  checked.reserve(values.size());
  for (std::int64_t value : values)
    checked.push_back(checkUnsigned(name, value, min, max));
  return checked;
}

std::vector<double> Parse::getDoubleVector(QString& text, const QString& name, double min, double max,
                                           unsigned int minCount, unsigned int maxCount)
{
  std::vector<double> values = search(text, name, Collector::FLOAT_VECTOR, &Collector::parsedReals);
  checkVectorRange(minCount, maxCount, &values, name, min, max);
  return values;
}

std::vector<QString> Parse::getStringVector(QString& text, const QString& name, unsigned int minCount,
                                            unsigned int maxCount)
{
  return unquoted(searchVector(text, name, Collector::STRING_VECTOR, &Collector::parsedStrings, minCount, maxCount));
}

std::vector<QString> Parse::getFileVector(QString& text, const QString& name, unsigned int minCount,
                                          unsigned int maxCount)
{
  return unquoted(searchVector(text, name, Collector::FILE_VECTOR, &Collector::parsedFiles, minCount, maxCount));
}

std::vector<QString> Parse::getDirectoryVector(QString& text, const QString& name, unsigned int minCount,
                                               unsigned int maxCount)
{
  return unquoted(
      searchVector(text, name, Collector::DIRECTORY_VECTOR, &Collector::parsedDirectories, minCount, maxCount));
}

std::vector<Parse::Date> Parse::getDateVector(QString& text, const QString& name, unsigned int minCount,
                                              unsigned int maxCount)
{
  return searchVector(text, name, Collector::DATE_VECTOR, &Collector::parsedDates, minCount, maxCount);
}

std::vector<Color> Parse::getColorVector(QString& text, const QString& name, unsigned int minCount,
                                         unsigned int maxCount)
{
  return searchVector(text, name, Collector::COLOR_VECTOR, &Collector::parsedColors, minCount, maxCount);
}

std::vector<BaVec2d<double>> Parse::getVec2dVector(QString& text, const QString& name, unsigned int minCount,
                                                   unsigned int maxCount)
{
  return searchVector(text, name, Collector::VEC2D_VECTOR, &Collector::parsedVec2ds, minCount, maxCount);
}

std::vector<BaVec3d<double>> Parse::getVec3dVector(QString& text, const QString& name, unsigned int minCount,
                                                   unsigned int maxCount)
{
  return searchVector(text, name, Collector::VEC3D_VECTOR, &Collector::parsedVec3ds, minCount, maxCount);
}

std::vector<BaVec2d<int>> Parse::getTupleVector(QString& text, const QString& name, unsigned int minCount,
                                                unsigned int maxCount)
{
  return searchVector(text, name, Collector::TUPLE_VECTOR, &Collector::parsedTuples, minCount, maxCount);
}

std::vector<BaVec3d<int>> Parse::getTripleVector(QString& text, const QString& name, unsigned int minCount,
                                                 unsigned int maxCount)
{
  return searchVector(text, name, Collector::TRIPLE_VECTOR, &Collector::parsedTriples, minCount, maxCount);
}

std::vector<BaPoint2d<double>> Parse::getPoint2dVector(QString& text, const QString& name, unsigned int minCount,
                                                       unsigned int maxCount)
{
  return searchVector(text, name, Collector::POINT2D_VECTOR, &Collector::parsedPoint2ds, minCount, maxCount);
}

std::vector<BaPoint3d<double>> Parse::getPoint3dVector(QString& text, const QString& name, unsigned int minCount,
                                                       unsigned int maxCount)
{
  return searchVector(text, name, Collector::POINT3D_VECTOR, &Collector::parsedPoint3ds, minCount, maxCount);
}

void Parse::getBinaryVector(QString& text, const QString& name, std::vector<std::vector<unsigned char>>* blocks,
                            unsigned int minCount, unsigned int maxCount)
{
  const std::vector<std::string> texts =
      searchVector(text, name, Collector::BINARY_VECTOR, &Collector::parsedBinaries, minCount, maxCount);
  StructVector<unsigned char> data;
  for (const std::string& base64 : texts)
  {
    decodeBinaryBlock(base64, &data, ParserCache::MAX_BINARY_SIZE);
    blocks->emplace_back(data.data(), data.data() + data.size());
  }
}

// ---- Lists -----------------------------------------------------------------

unsigned int Parse::getList(QString& text, const QString& name, const std::vector<QString>& items)
{
  const ListValues list = searchList(text, name, Collector::LIST);
  checkCount(1u, list.chosen, name);
  return itemIndex(list.chosen.front(), list.items, items);
}

unsigned int Parse::getList(QString& text, const QString& name, const QString& item1, const QString& item2,
                            const QString& item3, const QString& item4, const QString& item5, const QString& item6,
                            const QString& item7, const QString& item8)
{
  return getList(text, name, compactListItems(item1, item2, item3, item4, item5, item6, item7, item8));
}

QString Parse::getList(QString& text, const QString& name, std::vector<QString>* items)
{
  ListValues list = searchList(text, name, Collector::LIST);
  checkCount(1u, list.chosen, name);
  *items = std::move(list.items);
  return list.chosen.front();
}

std::vector<unsigned int> Parse::getListVector(QString& text, const QString& name, const std::vector<QString>& items,
                                               unsigned int minCount, unsigned int maxCount)
{
  const ListValues list = searchList(text, name, Collector::LIST_VECTOR);
  std::vector<unsigned int> indices;
  indices.reserve(list.chosen.size());
  for (const QString& chosen : list.chosen)
    indices.push_back(itemIndex(chosen, list.items, items));
  checkVectorSize(indices, name, minCount, maxCount);
  return indices;
}

std::vector<QString> Parse::getListVector(QString& text, const QString& name, std::vector<QString>* items)
{
  ListValues list = searchList(text, name, Collector::LIST_VECTOR);
  *items = std::move(list.items);
  return std::move(list.chosen);
}

// ---- Selections ------------------------------------------------------------

bool Parse::selectionExists(const QString& text, const char* key)
{
  return parameterExists(text, getSelectionKeyName(key));
}

QString Parse::getSelection(QString& text, const char* key, bool unused)
{
  const std::vector<QString> names = getSelectionVector(text, key, unused);
  if (names.empty())
    throwParamError("Kyb_Parse_err", "selection expected, but nothing selected");
  if (names.size() > 1)
    throwParamError("Kyb_Parse_err", "single selected item expected");
  return names.front();
}

std::vector<QString> Parse::getSelectionVector(QString& text, const char* key, bool)
{
  return getStringVector(text, getSelectionKeyName(key), 0, UINT_MAX);
}

std::vector<QString> Parse::decomposeVector(QString value)
{
  QString text = QLatin1String("value=") + value;
  try
  {
    return getStringVector(text, QStringLiteral("value"), 0, UINT_MAX);
  }
  catch (const ParamError&)
  {
    return {};
  }
}

// ---- Font group ------------------------------------------------------------

void Parse::createFromParameterString(QString& text, const QString& prefix, Font* font)
{
  const auto key = [&](QLatin1String parameter) { return prefix + QLatin1Char('_') + parameter; };
  if (const QString name = key(Font::PARAM_FAMILY); parameterExists(text, name))
    font->setFamily(getString(text, name));
  if (const QString name = key(Font::PARAM_SIZE); parameterExists(text, name))
    font->setSize(getDouble(text, name, 0.0, DBL_MAX));
  if (const QString name = key(Font::PARAM_STYLE); parameterExists(text, name))
  {
    const std::uint32_t bits = fontStyleBits(getStringVector(text, name, 0, INT_MAX));
    font->setStyle(bits | (font->getStyle() & Font::getEffectsMask()));
  }
  if (const QString name = key(Font::PARAM_UNDERLINE); parameterExists(text, name))
    font->setUnderline(getBool(text, name));
  if (const QString name = key(Font::PARAM_STRIKEOUT); parameterExists(text, name))
    font->setStrikeout(getBool(text, name));
}

QString Parse::getParameterString(const QString& prefix, const Font& font)
{
  const auto key = [&](QLatin1String parameter) { return prefix + QLatin1Char('_') + parameter; };
  return createString(key(Font::PARAM_FAMILY), font.getFamily()) + createDouble(key(Font::PARAM_SIZE), font.getSize()) +
         createStringVector(key(Font::PARAM_STYLE), fontStyleWords(font.getStyle())) +
         createBool(key(Font::PARAM_UNDERLINE), font.getUnderline()) +
         createBool(key(Font::PARAM_STRIKEOUT), font.getStrikeout());
}

} // namespace Kyb
