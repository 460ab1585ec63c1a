#pragma once

#include "token_global.h"

#include <QString>
#include <cstdint>
#include <map>

namespace Kyb
{
class Value;

namespace IO
{
class InStream;
class OutStream;
} // namespace IO

// Describes one token without its value: name, category, value type, the text
// shown to users, two flags and an icon.
class KYBTOKEN_EXPORT TokenInfo
{
public:
  // Stored in files: the numbers never change.
  enum Category_t : std::uint32_t
  {
    CAT_INFO = 0,
    CAT_PROJECT_INFO = 1,
    CAT_STAGE_INFO = 2,
    CAT_STAGE_CAL_INFO = 3,
    CAT_PATCH_INFO = 4,
    CAT_TOLERANCE_INFO = 5,
    CAT_SENSOR_CAL_INFO = 6,
    CAT_MEASUREMENT_CAL_INFO = 7,
    CAT_UNITS = 8,
    CAT_APPLICATION = 9,
    CAT_ACTUAL = 10,
    CAT_NOMINAL = 11,
    CAT_RESULTS = 12,
    CAT_STATISTICS = 13,
    CAT_BOUNDING_BOX = 14,
    CAT_PREFERENCES = 15,
    CAT_STAGE_DATA = 16,
    CAT_KEYWORDS = 17,
    CAT_NUM_GLOBAL = 18,
    CAT_NUM_PROJECT = 19,
    CAT_NUM_STAGE = 20,
    CAT_NUM_EXPORTED_GLOBAL = 21,
    CAT_NUM_EXPORTED_PROJECT = 22,
    CAT_NUM_EXPORTED_STAGE = 23,
    CAT_UNKNOWN = 24,
    CAT_INTERNAL = 25,
    CAT_NO_CATEGORY = 26,
    CAT_MAY_INVALID = 27
  };

  // Stored in files: the numbers never change; 7 to 10 name no type.
  enum Type_t : std::uint32_t
  {
    TYPE_STRING = 0,
    TYPE_DOUBLE = 1,
    TYPE_LENGTH = 2,
    TYPE_TIME = 3,
    TYPE_TEMPERATURE = 4,
    TYPE_ANGLE = 5,
    TYPE_PRESSURE = 6,
    TYPE_IMAGE = 11,
    TYPE_VELOCITY = 12,
    TYPE_STRAIN_VELOCITY = 13,
    TYPE_ACCELERATION = 14,
    TYPE_STRAIN_ACCELERATION = 15,
    TYPE_CHART = 16,
    TYPE_SNAPSHOT = 17,
    TYPE_AREA = 18,
    TYPE_VOLUME = 19,
    TYPE_BOOL = 20,
    TYPE_ANGLE_VELOCITY = 21,
    TYPE_ANGLE_ACCELERATION = 22
  };

  static constexpr std::uint32_t NO_INDEX = 0xFFFFFFFFu;
  static constexpr char TOKEN_NAME[] = "name";
  static constexpr char TOKEN_TYPE[] = "type";
  static constexpr char TOKEN_SELECTED[] = "selected";
  static constexpr char TOKEN_VALID[] = "valid";
  static constexpr char TOKEN_VISIBLE[] = "visible";

  TokenInfo() = default;
  explicit TokenInfo(Type_t type);
  TokenInfo(Type_t type, const QString& translation);
  TokenInfo(Type_t type, const QString& token, const QString& translation, bool hasIndex = false,
            bool hasColor = false);
  TokenInfo(Category_t category, Type_t type, const QString& token, const QString& translation, bool hasIndex = false,
            bool hasColor = false);

  bool isNumericToken() const;

  // One block of version 3; versions 1 and 2 are read as well.
  void save(Kyb::IO::OutStream* stream) const;
  void load(Kyb::IO::InStream* stream);

  // One line for diagnostics.
  QString toString() const;

  static QString getDisplayName(Category_t category);
  static QString getCategoryTypeName(Category_t category);
  static Category_t getCategoryByTypeName(const QString& typeName);
  static QString getTypeDisplayName(const Type_t& type);

  static TokenInfo getSelectedInfo();
  static Kyb::Value getSelectedValue(bool selected);

  // Fills the category name map; called by the token library's start-up.
  static void initializeStatics();

  Category_t category = CAT_NO_CATEGORY;
  Type_t type = TYPE_STRING;
  QString token;
  QString translation;
  bool has_index = false;
  bool has_color = false;
  QString icon;

private:
  static std::map<QString, Category_t> _category_name_map;
};

} // namespace Kyb
