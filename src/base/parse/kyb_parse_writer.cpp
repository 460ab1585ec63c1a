// The writers of parameter text (static functions of Parse).

#include "kyb_parse_parameter.h"
#include "kyb_parse_types.h"
#include "kyb_script_creator.h"

#include "BaPoint2d.h"
#include "BaPoint3d.h"
#include "kyb_base64.h"
#include "kyb_color.h"
#include "kyb_compress.h"
#include "kyb_error.h"
#include "kyb_font.h"
#include "kyb_struct_vector.h"
#include "kyb_text_tools.h"

#include <QStringList>

#include <algorithm>

namespace Kyb
{
namespace
{
// Data up to this size are stored as they are; compressing them would not pay.
constexpr uint32_t MAX_RAW_BINARY_SIZE = 128;

QString piece(const QString& name, const QString& value)
{
  return QLatin1String(", ") + name + QLatin1Char('=') + value;
}

QString quoted(const QString& text)
{
  return QLatin1Char('\'') + quotePythonString(text) + QLatin1Char('\'');
}

template <class T, class Form>
QString listLiteral(const std::vector<T>& values, Form form)
{
  QStringList parts;
  for (const T& value : values)
    parts.append(form(value));
  return QLatin1Char('[') + parts.join(QLatin1String(", ")) + QLatin1Char(']');
}

QString boolForm(bool value)
{
  return value ? QStringLiteral("True") : QStringLiteral("False");
}

QString intForm(int value)
{
  return QString::number(value);
}

QString uintForm(unsigned int value)
{
  return QString::number(value);
}

QString fileForm(const QString& path)
{
  return QStringLiteral("zuv.File ('%1')").arg(quotePythonString(path));
}

QString directoryForm(const QString& path)
{
  return QStringLiteral("zuv.Directory ('%1')").arg(quotePythonString(path));
}

QString dateForm(const Parse::Date& date)
{
  return QStringLiteral("zuv.Date (%1, %2, %3)")
      .arg(QString::number(date.getDay()), QString::number(date.getMonth()), QString::number(date.getYear()));
}

QString colorForm(const Color& color)
{
  return QStringLiteral("zuv.Color (%1, %2, %3, %4)")
      .arg(QString::number(color.r), QString::number(color.g), QString::number(color.b), QString::number(color.a));
}

QString vec2dForm(const BaVec2d<double>& vector)
{
  return QStringLiteral("zuv.Vec2d (%1, %2)").arg(Parse::toString(vector.x), Parse::toString(vector.y));
}

QString vec3dForm(const BaVec3d<double>& vector)
{
  return QStringLiteral("zuv.Vec3d (%1, %2, %3)")
      .arg(Parse::toString(vector.x), Parse::toString(vector.y), Parse::toString(vector.z));
}

QString tupleForm(const BaVec2d<int>& tuple)
{
  return QStringLiteral("zuv.Tuple (%1, %2)").arg(QString::number(tuple.x), QString::number(tuple.y));
}

QString tripleForm(const BaVec3d<int>& triple)
{
  return QStringLiteral("zuv.Triple (%1, %2, %3)")
      .arg(QString::number(triple.x), QString::number(triple.y), QString::number(triple.z));
}

QString point2dForm(const BaPoint2d<double>& point)
{
  return QStringLiteral("zuv.Point2d (%1, %2, %3)")
      .arg(Parse::toString(point.x), Parse::toString(point.y), QString::number(point.getIndex()));
}

QString point3dForm(const BaPoint3d<double>& point)
{
  return QStringLiteral("zuv.Point3d (%1, %2, %3, %4)")
      .arg(Parse::toString(point.x), Parse::toString(point.y), Parse::toString(point.z),
           QString::number(point.getIndex()));
}

// Base64 of payload, flag (0 raw, 1 zlib) and the CRC-16 of both, low byte first.
QString binaryForm(const StructVector<unsigned char>& data)
{
  StructVector<unsigned char> block;
  const bool compress = data.size() > MAX_RAW_BINARY_SIZE;
  if (compress)
  {
    Compress compressor(&block);
    compressor.write(data.data(), data.size());
    compressor.flush();
  }
  else
  {
    block = data;
  }
  block.push_back(compress ? 1 : 0);
  const std::uint16_t crc = CRC16::compute(block);
  block.push_back(static_cast<unsigned char>(crc & 0xff));
  block.push_back(static_cast<unsigned char>(crc >> 8));
  StructVector<unsigned char> base64;
  Base64::encode(block, &base64);
  return QStringLiteral("zuv.Binary ('%1')")
      .arg(QString::fromLatin1(reinterpret_cast<const char*>(base64.data()), qsizetype(base64.size())));
}

// List entries lose their surrounding blanks and are escaped like any text.
QString listEntries(const std::vector<QString>& entries)
{
  return listLiteral(entries, [](const QString& entry) { return quoted(entry.trimmed()); });
}

QString listVectorPiece(const QString& name, const std::vector<QString>& values, const std::vector<QString>& items)
{
  return piece(name, QStringLiteral("zuv.ListVector (%1, %2)").arg(listEntries(values), listEntries(items)));
}

[[noreturn]] void listMisuse(const char* function, unsigned int line, const QString& message)
{
  throw ProgError(function, "kyb_parse_parameter", line, message.toUtf8().constData());
}
} // namespace

QString Parse::createBool(const QString& name, bool value)
{
  return piece(name, boolForm(value));
}

QString Parse::createInt(const QString& name, int value)
{
  return piece(name, intForm(value));
}

QString Parse::createUInt(const QString& name, unsigned int value)
{
  return piece(name, uintForm(value));
}

QString Parse::createDouble(const QString& name, double value)
{
  return piece(name, toString(value));
}

QString Parse::createString(const QString& name, const QString& value)
{
  return piece(name, quoted(value));
}

QString Parse::createFile(const QString& name, const QString& path)
{
  return piece(name, fileForm(path));
}

QString Parse::createFile(const QString& name, const File& file)
{
  const QString types = listLiteral(file.getTypes(), [](const File::Type& type) {
    return QStringLiteral("(%1, %2)").arg(quoted(type.first), quoted(type.second));
  });
  return piece(name, QStringLiteral("zuv.File ('%1', %2)").arg(quotePythonString(file.getName()), types));
}

QString Parse::createDirectory(const QString& name, const QString& path)
{
  return piece(name, directoryForm(path));
}

QString Parse::createDate(const QString& name, const Date& date)
{
  return piece(name, dateForm(date));
}

QString Parse::createColor(const QString& name, const Color& color)
{
  return piece(name, colorForm(color));
}

QString Parse::createVec2d(const QString& name, const BaVec2d<double>& vector)
{
  return piece(name, vec2dForm(vector));
}

QString Parse::createVec2dString(const QString& name, const BaVec2d<double>& vector)
{
  return createVec2d(name, vector);
}

QString Parse::createVec3d(const QString& name, const BaVec3d<double>& vector)
{
  return piece(name, vec3dForm(vector));
}

QString Parse::createVec3dString(const QString& name, const BaVec3d<double>& vector)
{
  return createVec3d(name, vector);
}

QString Parse::createTuple(const QString& name, const BaVec2d<int>& tuple)
{
  return piece(name, tupleForm(tuple));
}

QString Parse::createTriple(const QString& name, const BaVec3d<int>& triple)
{
  return piece(name, tripleForm(triple));
}

QString Parse::createPoint2d(const QString& name, const BaPoint2d<double>& point)
{
  return piece(name, point2dForm(point));
}

QString Parse::createPoint3d(const QString& name, const BaPoint3d<double>& point)
{
  return piece(name, point3dForm(point));
}

// The family is escaped, so that a quote in it cannot end the literal.
QString Parse::createFont(const QString& name, const Font& font)
{
  return piece(
      name, QStringLiteral("zuv.Font ('%1', %2, %3)")
                .arg(quotePythonString(font.getFamily()), toString(font.getSize()), QString::number(font.getStyle())));
}

QString Parse::createBinary(const QString& name, const StructVector<unsigned char>& data)
{
  return piece(name, binaryForm(data));
}

QString Parse::createBoolVector(const QString& name, const std::vector<bool>& values)
{
  return piece(name, listLiteral(values, boolForm));
}

QString Parse::createIntVector(const QString& name, const std::vector<int>& values)
{
  return piece(name, listLiteral(values, intForm));
}

QString Parse::createUIntVector(const QString& name, const std::vector<unsigned int>& values)
{
  return piece(name, listLiteral(values, uintForm));
}

QString Parse::createDoubleVector(const QString& name, const std::vector<double>& values)
{
  return piece(name, listLiteral(values, toString));
}

QString Parse::createStringVector(const QString& name, const std::vector<QString>& values)
{
  return piece(name, createVector(values));
}

QString Parse::createFileVector(const QString& name, const std::vector<QString>& paths)
{
  return piece(name, listLiteral(paths, fileForm));
}

QString Parse::createDirectoryVector(const QString& name, const std::vector<QString>& paths)
{
  return piece(name, listLiteral(paths, directoryForm));
}

QString Parse::createDateVector(const QString& name, const std::vector<Date>& dates)
{
  return piece(name, listLiteral(dates, dateForm));
}

QString Parse::createColorVector(const QString& name, const std::vector<Color>& colors)
{
  return piece(name, listLiteral(colors, colorForm));
}

QString Parse::createVec2dVector(const QString& name, const std::vector<BaVec2d<double>>& vectors)
{
  return piece(name, listLiteral(vectors, vec2dForm));
}

QString Parse::createVec3dVector(const QString& name, const std::vector<BaVec3d<double>>& vectors)
{
  return piece(name, listLiteral(vectors, vec3dForm));
}

QString Parse::createTupleVector(const QString& name, const std::vector<BaVec2d<int>>& tuples)
{
  return piece(name, listLiteral(tuples, tupleForm));
}

QString Parse::createTripleVector(const QString& name, const std::vector<BaVec3d<int>>& triples)
{
  return piece(name, listLiteral(triples, tripleForm));
}

QString Parse::createPoint2dVector(const QString& name, const std::vector<BaPoint2d<double>>& points)
{
  return piece(name, listLiteral(points, point2dForm));
}

QString Parse::createPoint3dVector(const QString& name, const std::vector<BaPoint3d<double>>& points)
{
  return piece(name, listLiteral(points, point3dForm));
}

QString Parse::createBinaryVector(const QString& name, const std::vector<StructVector<unsigned char>>& blocks)
{
  return piece(name, listLiteral(blocks, binaryForm));
}

QString Parse::createList(const QString& name, unsigned int index, const std::vector<QString>& items)
{
  if (index >= items.size())
    listMisuse("Kyb::Parse::createList", __LINE__, QStringLiteral("Item list index out of range"));
  return piece(name, QStringLiteral("zuv.List (%1, %2)").arg(quoted(items[index].trimmed()), listEntries(items)));
}

QString Parse::createList(const QString& name, const QString& value, const std::vector<QString>& items)
{
  const auto found = std::find(items.begin(), items.end(), value);
  if (found == items.end())
    listMisuse("Kyb::Parse::createList", __LINE__, QStringLiteral("Illegal item list value"));
  return createList(name, unsigned(found - items.begin()), items);
}

QString Parse::createList(const QString& name, unsigned int index, const QString& item1, const QString& item2,
                          const QString& item3, const QString& item4, const QString& item5, const QString& item6,
                          const QString& item7, const QString& item8)
{
  return createList(name, index, compactListItems(item1, item2, item3, item4, item5, item6, item7, item8));
}

QString Parse::createListVector(const QString& name, const std::vector<QString>& values,
                                const std::vector<QString>& items)
{
  for (const QString& value : values)
  {
    const QString trimmed = value.trimmed();
    if (std::find(items.begin(), items.end(), trimmed) == items.end())
      listMisuse("Kyb::Parse::createListVector", __LINE__,
                 QStringLiteral("Value '%1' is not a member of the list of possible items").arg(trimmed));
  }
  return listVectorPiece(name, values, items);
}

// The values come from the items themselves, so only the indices need checking.
QString Parse::createListVector(const QString& name, const std::vector<unsigned int>& indices,
                                const std::vector<QString>& items)
{
  std::vector<QString> values;
  for (unsigned int index : indices)
  {
    if (index >= items.size())
      listMisuse("Kyb::Parse::createListVector", __LINE__, QStringLiteral("Value index out of range"));
    values.push_back(items[index]);
  }
  return listVectorPiece(name, values, items);
}

// Without a registered application interface there is nothing to ask, so the
// placeholder is written as while asking is disabled.
QString Parse::createSelection(const char* key)
{
  const QString name = getSelectionKeyName(key);
  GetSelectionInterface* selection = GetSelectionInterface::getInterface();
  if (GetSelectionInterface::getEnabled() && selection)
    return createStringVector(name, selection->getSelectedData(key));
  return piece(name, QStringLiteral("[SELECTION]"));
}

QString Parse::createSelectionVector(const char* key, const std::vector<QString>& items)
{
  return createStringVector(getSelectionKeyName(key), items);
}

QString Parse::createVector(const std::vector<QString>& items)
{
  return listLiteral(items, quoted);
}

QString Parse::createVector(const QString& text)
{
  return createVector(std::vector<QString>{text});
}

QString Parse::createVarStringVector(const QString& name, const QString& expression)
{
  return ScriptCreator::createVarStringVectorParameter(name, expression);
}

} // namespace Kyb
