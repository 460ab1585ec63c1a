#pragma once

#include <QString>
#include <cstdint>

namespace Kyb
{
// Per-object settings that other subsystems read and write directly; every
// TObject owns one. The codes' meanings belong to those subsystems (element
// kind, visibility override, view fitting, explorer section and so on).
struct TObjectMetaData
{
  bool operator==(const TObjectMetaData&) const = default;

  std::int32_t metaCode0 = 0;
  std::int32_t metaCode1 = 0;
  std::int32_t metaCode2 = 0;
  std::int32_t metaCode3 = 0;
  std::int32_t metaCode4 = 0; // 2 hidden, 3 shown, else the element's own visibility
  std::int32_t metaCode5 = 0;
  std::int32_t metaCode6 = 1; // 1: a temporary element is left out of view fitting
  std::int32_t metaCode7 = 0;
  std::int32_t metaCode8 = 0;
  std::int32_t metaCode9 = 0;
  std::int32_t metaCode10 = 0;
  std::int32_t metaCode11 = 0;
  QString explorerSubsection; // null: in no subsection
  QString explorerSubsectionText;
  std::int32_t metaCode14 = 0;
  std::int32_t metaCode15 = 0;
  std::int32_t metaCode16 = 0;
};

} // namespace Kyb
