#include "token_info.h"

#include "io_istream.h"
#include "io_ostream.h"
#include "kyb_translator.h"
#include "token_value.h"

#include <iterator>

namespace Kyb
{
namespace
{
struct CategoryText
{
  const char* typeName;
  const char* display;
};

// Indexed by Category_t.
constexpr CategoryText CATEGORIES[] = {
    {"info", "info (token category)"},
    {"project_info", "project info (token category)"},
    {"stage_info", "stage info (token category)"},
    {"cat_stage_cal_info", "stage cal info (token category)"},
    {"patch_info", "patch info (token category)"},
    {"tolerance_info", "tolerance_info (token category)"},
    {"sensor_cal_info", "sensor cal info (token category)"},
    {"measurement_cal_info", "measurement cal info (token category)"},
    {"units", "units (token category)"},
    {"application", "application (token category)"},
    {"actual", "actual (token category)"},
    {"nominal", "nominal (token category)"},
    {"results", "results (token category)"},
    {"statistics", "statistics (token category)"},
    {"bounding_box", "bounding box (token category)"},
    {"preferences", "preferences (token category)"},
    {"stage_data", "stage data (token category)"},
    {"keywords", "keywords (token category)"},
    {"num_global", "numbers global (token category)"},
    {"num_project", "numbers project (token category)"},
    {"num_stage", "numbers stage (token category)"},
    {"num_exported_global", "numbers exported global (token category)"},
    {"num_exported_project", "numbers exported project (token category)"},
    {"num_exported_stage", "numbers exported stage (token category)"},
    {"unknown", "unknown (token category)"},
    {"cat_internal", "internal (token category)"},
    {"no_category", "no category set"},
    {"may_invalid", "invalid (token category)"},
};

struct TypeText
{
  const char* name;    // null for the numbers that name no type
  const char* display; // translation source, spelled as the catalogues key it
  bool numeric;
};

// Indexed by Type_t.
constexpr TypeText TYPES[] = {
    {"string", "string", false},
    {"double", "double", true},
    {"length", "length", true},
    {"time", "time", true},
    {"temperature", "temperatur", true},
    {"angle", "angle", true},
    {"pressure", "pressure", true},
    {nullptr, nullptr, false},
    {nullptr, nullptr, false},
    {nullptr, nullptr, false},
    {nullptr, nullptr, false},
    {"image", "image", false},
    {"velocity", "velocity", true},
    {"strain_velocity", "strain_velocity ", true},
    {"acceleration", "acceleration ", true},
    {"strain_acceleration", "starin_acceleration", true},
    {"chart", "chart", false},
    {"snapshot", "snapshot", false},
    {"area", "area", true},
    {"volume", "volume", true},
    {"bool", "bool", false},
    {"angle velocity", "angle velocity", true},
    {"angle acceleration", "angle acceleration", true},
};

const CategoryText* categoryText(TokenInfo::Category_t category)
{
  return category < std::size(CATEGORIES) ? &CATEGORIES[category] : nullptr;
}

const TypeText* typeText(TokenInfo::Type_t type)
{
  return type < std::size(TYPES) && TYPES[type].name ? &TYPES[type] : nullptr;
}

QString quoted(const QString& text)
{
  return QLatin1Char('\'') + text + QLatin1Char('\'');
}

QString boolText(bool flag)
{
  return flag ? QStringLiteral("true") : QStringLiteral("false");
}

constexpr std::uint32_t RECORD_VERSION = 3;
} // namespace

std::map<QString, TokenInfo::Category_t> TokenInfo::_category_name_map;

TokenInfo::TokenInfo(Type_t type) : type(type) {}

TokenInfo::TokenInfo(Type_t type, const QString& translation) : type(type), translation(translation) {}

TokenInfo::TokenInfo(Type_t type, const QString& token, const QString& translation, bool hasIndex, bool hasColor)
    : type(type),
      token(token),
      translation(translation),
      has_index(hasIndex),
      has_color(hasColor)
{}

TokenInfo::TokenInfo(Category_t category, Type_t type, const QString& token, const QString& translation, bool hasIndex,
                     bool hasColor)
    : category(category),
      type(type),
      token(token),
      translation(translation),
      has_index(hasIndex),
      has_color(hasColor)
{}

bool TokenInfo::isNumericToken() const
{
  const TypeText* text = typeText(type);
  return text && text->numeric;
}

void TokenInfo::save(Kyb::IO::OutStream* stream) const
{
  using Kyb::IO::Stream;
  const std::uint32_t size =
      Stream::blockSize(std::uint64_t(10) + Stream::sizeOf(token) + Stream::sizeOf(translation) + Stream::sizeOf(icon));
  stream->beginBlock(size, RECORD_VERSION);
  stream->writeUInt(category);
  stream->writeUInt(type);
  stream->writeString(token);
  stream->writeString(translation);
  stream->writeBool(has_index);
  stream->writeBool(has_color);
  stream->writeString(icon);
  stream->endBlock();
}

void TokenInfo::load(Kyb::IO::InStream* stream)
{
  // Read into a copy, so that a damaged record leaves this one unchanged.
  TokenInfo read;
  stream->openBlock();
  const std::uint32_t version = stream->getBlockVersion();
  unsigned int number = CAT_UNKNOWN;
  if (version >= 3)
    stream->readUInt(&number);
  read.category = Category_t(number);
  stream->readUInt(&number);
  read.type = Type_t(number);
  stream->readString(&read.token);
  stream->readString(&read.translation);
  stream->readBool(&read.has_index);
  stream->readBool(&read.has_color);
  if (version >= 2)
    stream->readString(&read.icon);
  stream->closeBlock();
  *this = read;
}

QString TokenInfo::toString() const
{
  const TypeText* text = typeText(type);
  return QStringLiteral("token=%1, category=%2, type=%3, translation=%4, has_index=%5, has_color=%6, icon=%7")
      .arg(quoted(token), QString::number(category),
           quoted(text ? QString::fromLatin1(text->name) : QStringLiteral("unknown")), quoted(translation),
           boolText(has_index), boolText(has_color), quoted(icon));
}

QString TokenInfo::getDisplayName(Category_t category)
{
  const CategoryText* text = categoryText(category);
  return text ? Kyb::translate("Kyb_Token_info", text->display) : QString();
}

QString TokenInfo::getCategoryTypeName(Category_t category)
{
  const CategoryText* text = categoryText(category);
  return text ? QString::fromLatin1(text->typeName) : QString();
}

TokenInfo::Category_t TokenInfo::getCategoryByTypeName(const QString& typeName)
{
  const auto found = _category_name_map.find(typeName);
  return found != _category_name_map.end() ? found->second : CAT_UNKNOWN;
}

QString TokenInfo::getTypeDisplayName(const Type_t& type)
{
  const TypeText* text = typeText(type);
  return text ? Kyb::translate("Kyb_Token_info", text->display) : QString();
}

TokenInfo TokenInfo::getSelectedInfo()
{
  return TokenInfo(CAT_INFO, TYPE_BOOL, QString::fromLatin1(TOKEN_SELECTED),
                   Kyb::translate("Kyb_Token_info_token", "is element selected"));
}

Kyb::Value TokenInfo::getSelectedValue(bool selected)
{
  const char* text = selected ? "selected" : "not selected";
  return Kyb::Value(Kyb::Value::TranslatedBool{selected, Kyb::translate("Kyb_Token_info_token", text)});
}

void TokenInfo::initializeStatics()
{
  for (std::uint32_t category = 0; category < std::size(CATEGORIES); ++category)
    _category_name_map[QString::fromLatin1(CATEGORIES[category].typeName)] = Category_t(category);
}

} // namespace Kyb
