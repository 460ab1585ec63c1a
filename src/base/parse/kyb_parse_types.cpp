#include "kyb_parse_types.h"

#include "kyb_error.h"
#include "kyb_translator.h"

#include <QtGlobal>

#include <array>

namespace Kyb
{
GetSelectionInterface::GetSelectionInterface()
{
  if (instanceSlot())
    throw ProgError("Kyb::GetSelectionInterface::GetSelectionInterface", "kyb_parse_parameter", __LINE__,
                    "Singleton, only one instance allowed");
  instanceSlot() = this;
}

GetSelectionInterface::~GetSelectionInterface()
{
  instanceSlot() = nullptr;
}

// Function-local statics: ready whenever another library's start-up asks.
GetSelectionInterface*& GetSelectionInterface::instanceSlot()
{
  static GetSelectionInterface* instance = nullptr;
  return instance;
}

bool& GetSelectionInterface::enabledFlag()
{
  static bool enabled = true;
  return enabled;
}

ParseBuffer::ParseBuffer(int size) : m_bytes(new char[size > 0 ? size : 0]), m_size(size > 0 ? size : 0) {}

ParseBuffer::~ParseBuffer() = default;

char& ParseBuffer::operator[](int index)
{
  if (index < 0 || index >= m_size)
    throw ProgError("Kyb::ParseBuffer::operator []", "kyb_parse_parameter", __LINE__, "Array bound violation");
  return m_bytes[index];
}

std::vector<QString> compactListItems(const QString& item1, const QString& item2, const QString& item3,
                                      const QString& item4, const QString& item5, const QString& item6,
                                      const QString& item7, const QString& item8)
{
  std::vector<QString> items{item1, item2};
  for (const QString* item : {&item3, &item4, &item5, &item6, &item7, &item8})
    if (!item->isEmpty())
      items.push_back(*item);
  return items;
}

QString getParseKindName(int kind)
{
  static constexpr std::array<const char*, 36> names = {
      QT_TRANSLATE_NOOP("Parser_err", "unknown"),        QT_TRANSLATE_NOOP("Parser_err", "boolean"),
      QT_TRANSLATE_NOOP("Parser_err", "integer"),        QT_TRANSLATE_NOOP("Parser_err", "float"),
      QT_TRANSLATE_NOOP("Parser_err", "string"),         QT_TRANSLATE_NOOP("Parser_err", "file"),
      QT_TRANSLATE_NOOP("Parser_err", "directory"),      QT_TRANSLATE_NOOP("Parser_err", "date"),
      QT_TRANSLATE_NOOP("Parser_err", "color"),          QT_TRANSLATE_NOOP("Parser_err", "vec2d"),
      QT_TRANSLATE_NOOP("Parser_err", "vec3d"),          QT_TRANSLATE_NOOP("Parser_err", "tuple"),
      QT_TRANSLATE_NOOP("Parser_err", "triple"),         QT_TRANSLATE_NOOP("Parser_err", "point2d"),
      QT_TRANSLATE_NOOP("Parser_err", "point3d"),        QT_TRANSLATE_NOOP("Parser_err", "font"),
      QT_TRANSLATE_NOOP("Parser_err", "binary"),         QT_TRANSLATE_NOOP("Parser_err", "list"),
      QT_TRANSLATE_NOOP("Parser_err", "list vector"),    QT_TRANSLATE_NOOP("Parser_err", "empty vector"),
      QT_TRANSLATE_NOOP("Parser_err", "boolean vector"), QT_TRANSLATE_NOOP("Parser_err", "integer vector"),
      QT_TRANSLATE_NOOP("Parser_err", "float vector"),   QT_TRANSLATE_NOOP("Parser_err", "string vector"),
      QT_TRANSLATE_NOOP("Parser_err", "file vector"),    QT_TRANSLATE_NOOP("Parser_err", "directory vector"),
      QT_TRANSLATE_NOOP("Parser_err", "date vector"),    QT_TRANSLATE_NOOP("Parser_err", "color vector"),
      QT_TRANSLATE_NOOP("Parser_err", "vec2d vector"),   QT_TRANSLATE_NOOP("Parser_err", "vec3d vector"),
      QT_TRANSLATE_NOOP("Parser_err", "tuple vector"),   QT_TRANSLATE_NOOP("Parser_err", "triple vector"),
      QT_TRANSLATE_NOOP("Parser_err", "point2d vector"), QT_TRANSLATE_NOOP("Parser_err", "point3d vector"),
      QT_TRANSLATE_NOOP("Parser_err", "binary vector"),  QT_TRANSLATE_NOOP("Parser_err", "selection"),
  };
  if (kind < 0 || kind >= int(names.size()))
    return QString();
  return translate("Parser_err", names[size_t(kind)]);
}

} // namespace Kyb
