#pragma once

#include <QString>
#include <cstddef>

namespace Kyb::FG
{
constexpr std::size_t TEXT_FIELD_SIZE = 2048;

// Writes text as UTF-8 into the 2048 bytes at field, cut so that the last byte stays zero.
void putTextField(char* field, const QString& text);
// The text of a field that the server need not have terminated.
QString takeUtf8Field(const char* field, std::size_t size = TEXT_FIELD_SIZE);
QString takeLocal8BitField(const char* field, std::size_t size = TEXT_FIELD_SIZE);

} // namespace Kyb::FG
