#include "fg_text_field.h"

#include <algorithm>
#include <cstring>

namespace Kyb::FG
{
void putTextField(char* field, const QString& text)
{
  const QByteArray bytes = text.toUtf8();
  const std::size_t size = std::min<std::size_t>(bytes.size(), TEXT_FIELD_SIZE - 1);
  std::memcpy(field, bytes.constData(), size);
  std::memset(field + size, 0, TEXT_FIELD_SIZE - size);
}

QString takeUtf8Field(const char* field, std::size_t size)
{
  return QString::fromUtf8(field, static_cast<qsizetype>(strnlen(field, size)));
}

QString takeLocal8BitField(const char* field, std::size_t size)
{
  return QString::fromLocal8Bit(field, static_cast<qsizetype>(strnlen(field, size)));
}

} // namespace Kyb::FG
