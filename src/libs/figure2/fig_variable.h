#pragma once

#include "fig_global.h"
#include "fig_token.h"

#include "leg_unit_data.h"

#include <QString>

#include <cstdint>
#include <memory>

namespace Kyb
{
class Image;
class ImageColor;

namespace IO
{
class InStream;
class OutStream;
} // namespace IO

namespace Fig2
{
class ChartData;
class ImageData;

// The typed value behind a token of the figure data, with the attributes that
// describe it to the user. It owns the image, overlay, image data and chart
// data of its type.
class KYBFIGURE2_EXPORT Variable
{
public:
  explicit Variable(Variable_t type);
  // Deep copy of the owned data.
  Variable(const Variable& other);
  Variable& operator=(const Variable&) = delete;
  ~Variable();

  // The value as text in a token format such as "+8.2[mm]".
  QString toString(const QString& format) const;

  // A header block with the type and the attributes, then the value by type.
  void save(Kyb::IO::OutStream& stream) const;
  void load(Kyb::IO::InStream& stream);

  Variable_t getType() const { return m_type; }
  int getInt() const { return m_int; }
  void setInt(int value) { m_int = value; }
  double getDouble() const { return m_double; }
  const Kyb::UnitData& getUnitData() const { return m_unitData; }
  void setDouble(double value, const Kyb::UnitData& unitData);
  const QString& getString() const { return m_string; }
  void setString(const QString& value) { m_string = value; }
  const Kyb::Image* getImage() const { return m_image.get(); }
  const Kyb::ImageColor* getOverlay() const { return m_overlay.get(); }
  const ImageData* getImageData() const { return m_imageData.get(); }
  // Takes ownership; the image is required, the others may be null.
  void setImage(Kyb::Image* image, Kyb::ImageColor* overlay, ImageData* imageData);
  const ChartData* getChartData() const { return m_chartData.get(); }
  // Takes ownership.
  void setChartData(ChartData* chartData);

  const QString& getTypeHint() const { return m_typeHint; }
  std::uint32_t getModifiedCounter() const { return m_modifiedCounter; }
  const QString& getDisplayText() const { return m_displayText; }
  int getSortIndex() const { return m_sortIndex; }
  const QString& getGroupToken() const { return m_groupToken; }
  const QString& getDefaultFormat() const { return m_defaultFormat; }
  const QString& getIconId() const { return m_iconId; }

private:
  // True for the boolean of older streams, whose value it has read already.
  bool loadHeader(Kyb::IO::InStream& stream);
  void loadDouble(Kyb::IO::InStream& stream);
  void loadImage(Kyb::IO::InStream& stream);
  void saveImage(Kyb::IO::OutStream& stream) const;

  // The figure data interface keeps the attributes and counts the changes.
  friend class DataInterface;

  Variable_t m_type;
  QString m_typeHint;
  std::uint32_t m_modifiedCounter = 0;
  QString m_displayText;
  int m_sortIndex = -1;
  QString m_groupToken;
  QString m_defaultFormat;
  QString m_iconId;
  int m_int = 0;
  double m_double = 0.0;
  Kyb::UnitData m_unitData;
  QString m_string;
  std::unique_ptr<Kyb::Image> m_image;
  std::unique_ptr<Kyb::ImageColor> m_overlay;
  std::unique_ptr<ImageData> m_imageData;
  std::unique_ptr<ChartData> m_chartData;
};

} // namespace Fig2
} // namespace Kyb
