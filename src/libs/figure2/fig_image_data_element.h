#pragma once

#include "fig_global.h"
#include "fig_image_data_visualisation.h"
#include "fig_painter.h"

#include "BaVec2d.h"
#include "Polygon2d.h"
#include "kyb_color.h"
#include "kyb_font.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace Kyb
{
class Rect;

namespace IO
{
class InStream;
class OutStream;
} // namespace IO

namespace Legend2
{
class LegendHandler;
}

namespace Fig2
{
class Transformation;

// Full opening angle of the arrow heads of image overlays: 20 degrees.
inline constexpr double ARROW_HEAD_OPENING = 0.3490658503988659;

// Head length of overlay arrows of the given line width: five widths, raised
// to 0.3 when shorter (even beyond the line), else at most the line length.
KYBFIGURE2_EXPORT double computeOverlayArrowLength(double lineWidth, double lineLength);

// Where and how an image data object is drawn: image point p lands on the
// figure at offset + scale * p; the rest is passed through to the elements.
struct KYBFIGURE2_EXPORT ImageDrawContext
{
  Painter* painter = nullptr;
  BaVec2d<double> offset;
  double scale = 1.0;
  const Rect* clip = nullptr;
  const Legend2::LegendHandler* legendHandler = nullptr;
  Rotation rotation;
  const ImageDataVisualisation* visualisation = nullptr;
  const Transformation* transformation = nullptr;
  unsigned int step = 0;

  BaVec2d<double> map(const BaVec2d<double>& p) const { return offset + p * scale; }
};

// A drawable piece of an image data object, in image pixel coordinates. The
// type code is stored in figure files, so each code stays bound to its kind.
class KYBFIGURE2_EXPORT ImageDataElement
{
public:
  enum Type_t : std::uint32_t
  {
    POINT_MARKER = 0,
    LINE = 1,
    ELLIPSE = 2,
    TEXT = 3,
    POINTS = 4,
    POLYGON = 5,
    FIXED_LINE = 6,
    FIXED_ELLIPSE = 7,
    FIXED_TEXT = 8,
    FIXED_POLYGON = 9,
    FIXED_GRID = 10
  };

  explicit ImageDataElement(Type_t type);
  ImageDataElement(const ImageDataElement&) = default;
  ImageDataElement& operator=(const ImageDataElement&) = default;
  virtual ~ImageDataElement();

  Type_t getType() const { return m_type; }

  virtual ImageDataElement* copy() const = 0;
  virtual void scale(double factor) = 0;
  virtual bool hasArrows() const;
  virtual unsigned int getNumberOfDrawSteps() const;
  virtual void draw(const ImageDrawContext& context) const = 0;
  // The type block; kinds add their own records.
  virtual void load(IO::InStream* stream);
  virtual void save(IO::OutStream* stream) const;

  // A new element of the kind in its default state; null for unknown codes.
  static ImageDataElement* create(std::uint32_t type);

protected:
  // Runs `read` after the type block, wrapping any failure in the kind's message.
  void loadGuarded(IO::InStream* stream, const char* message, const std::function<void()>& read);

private:
  Type_t m_type;
};

class KYBFIGURE2_EXPORT ImageDataPointMarker : public ImageDataElement
{
public:
  static constexpr double DEFAULT_POINT_MARKER_SIZE = 20.0;

  ImageDataPointMarker();
  explicit ImageDataPointMarker(const BaVec2d<double>& position);
  ~ImageDataPointMarker() override;

  const BaVec2d<double>& getPosition() const { return m_position; }
  ImageDataElement* copy() const override;
  void scale(double factor) override;
  void draw(const ImageDrawContext& context) const override;
  void load(IO::InStream* stream) override;
  void save(IO::OutStream* stream) const override;

private:
  BaVec2d<double> m_position;
};

// Lines are drawn between their two ends; the visualisation's arrow mode
// switches heads on or off, the line's own setting picks the ends.
class KYBFIGURE2_EXPORT ImageDataLine : public ImageDataElement
{
public:
  ImageDataLine();
  ImageDataLine(const BaVec2d<double>& start, const BaVec2d<double>& vector);
  ~ImageDataLine() override;

  void setUseArrows(ImageDataVisualisation::ArrowMode_t arrows) { m_arrows = arrows; }
  ImageDataVisualisation::ArrowMode_t getUseArrows() const { return m_arrows; }
  const BaVec2d<double>& getStart() const { return m_start; }
  const BaVec2d<double>& getVector() const { return m_vector; }
  ImageDataElement* copy() const override;
  void scale(double factor) override;
  bool hasArrows() const override;
  void draw(const ImageDrawContext& context) const override;
  void load(IO::InStream* stream) override;
  void save(IO::OutStream* stream) const override;

private:
  BaVec2d<double> m_start;
  BaVec2d<double> m_vector;
  ImageDataVisualisation::ArrowMode_t m_arrows = ImageDataVisualisation::ARROWS_BOTH;
};

class KYBFIGURE2_EXPORT ImageDataFixedLine : public ImageDataElement
{
public:
  ImageDataFixedLine();
  ImageDataFixedLine(const BaVec2d<double>& start, const BaVec2d<double>& vector, const LineStyle& style);
  ~ImageDataFixedLine() override;

  const LineStyle& getLineStyle() const { return m_lineStyle; }
  ImageDataElement* copy() const override;
  void scale(double factor) override;
  void draw(const ImageDrawContext& context) const override;
  void load(IO::InStream* stream) override;
  void save(IO::OutStream* stream) const override;

private:
  BaVec2d<double> m_start;
  BaVec2d<double> m_vector;
  LineStyle m_lineStyle;
};

// Centre, semi-axes, segment (start and end angle) and turn of an ellipse.
struct KYBFIGURE2_EXPORT EllipseShape
{
  BaVec2d<double> centre;
  BaVec2d<double> radii;
  BaVec2d<double> segment;
  double angle = 0.0;

  bool isFull() const;
  void draw(const ImageDrawContext& context, const LineStyle& line, const FillStyle& fill) const;
  void scale(double factor);
  void write(IO::OutStream* stream) const;
};

class KYBFIGURE2_EXPORT ImageDataEllipse : public ImageDataElement
{
public:
  ImageDataEllipse();
  ImageDataEllipse(const BaVec2d<double>& centre, const BaVec2d<double>& radii);
  ~ImageDataEllipse() override;

  const BaVec2d<double>& getCentre() const { return m_shape.centre; }
  const BaVec2d<double>& getRadii() const { return m_shape.radii; }
  void setSegment(const BaVec2d<double>& segment) { m_shape.segment = segment; }
  const BaVec2d<double>& getSegment() const { return m_shape.segment; }
  void setAngle(double angle) { m_shape.angle = angle; }
  double getAngle() const { return m_shape.angle; }
  ImageDataElement* copy() const override;
  void scale(double factor) override;
  void draw(const ImageDrawContext& context) const override;
  void load(IO::InStream* stream) override;
  void save(IO::OutStream* stream) const override;

private:
  EllipseShape m_shape;
};

class KYBFIGURE2_EXPORT ImageDataFixedEllipse : public ImageDataElement
{
public:
  ImageDataFixedEllipse();
  ImageDataFixedEllipse(const BaVec2d<double>& centre, const BaVec2d<double>& radii, const BaVec2d<double>& segment,
                        const LineStyle& line, const FillStyle& fill);
  ~ImageDataFixedEllipse() override;

  const BaVec2d<double>& getCentre() const { return m_shape.centre; }
  const BaVec2d<double>& getRadii() const { return m_shape.radii; }
  const BaVec2d<double>& getSegment() const { return m_shape.segment; }
  void setAngle(double angle) { m_shape.angle = angle; }
  double getAngle() const { return m_shape.angle; }
  ImageDataElement* copy() const override;
  void scale(double factor) override;
  void draw(const ImageDrawContext& context) const override;
  void load(IO::InStream* stream) override;
  void save(IO::OutStream* stream) const override;

private:
  EllipseShape m_shape;
  LineStyle m_lineStyle;
  FillStyle m_fillStyle;
};

class KYBFIGURE2_EXPORT ImageDataText : public ImageDataElement
{
public:
  ImageDataText();
  ImageDataText(const BaVec2d<double>& position, const Font& font, const QString& text);
  ~ImageDataText() override;

  const Font& getFont() const { return m_font; }
  const QString& getText() const { return m_text; }
  ImageDataElement* copy() const override;
  void scale(double factor) override;
  void draw(const ImageDrawContext& context) const override;
  void load(IO::InStream* stream) override;
  void save(IO::OutStream* stream) const override;

private:
  BaVec2d<double> m_position;
  Font m_font;
  QString m_text;
};

// Drawn at the stored font size whatever the draw scale: overlays that create
// fixed texts give them fonts already sized in image pixels.
class KYBFIGURE2_EXPORT ImageDataFixedText : public ImageDataElement
{
public:
  ImageDataFixedText();
  ImageDataFixedText(const BaVec2d<double>& position, const Font& font, const Color& color, const QString& text);
  ~ImageDataFixedText() override;

  const Font& getFont() const { return m_font; }
  const Color& getColor() const { return m_color; }
  const QString& getText() const { return m_text; }
  ImageDataElement* copy() const override;
  void scale(double factor) override;
  void draw(const ImageDrawContext& context) const override;
  void load(IO::InStream* stream) override;
  void save(IO::OutStream* stream) const override;

private:
  BaVec2d<double> m_position;
  Font m_font;
  Color m_color;
  QString m_text;
};

// Position and points relative to it, in image pixels.
struct KYBFIGURE2_EXPORT PolygonShape
{
  BaVec2d<double> position;
  Polygon2d polygon;
  bool closed = true;

  void draw(const ImageDrawContext& context, const LineStyle& line, const FillStyle& fill) const;
  void scale(double factor);
  void write(IO::OutStream* stream) const;
  // Reads the block of version `version`: the points are replaced.
  void read(IO::InStream* stream, std::uint32_t version);
};

class KYBFIGURE2_EXPORT ImageDataPolygon : public ImageDataElement
{
public:
  ImageDataPolygon();
  ImageDataPolygon(const BaVec2d<double>& position, const Polygon2d& polygon);
  ~ImageDataPolygon() override;

  const Polygon2d& getPolygon() const { return m_shape.polygon; }
  void setClosed(bool closed) { m_shape.closed = closed; }
  bool getClosed() const { return m_shape.closed; }
  ImageDataElement* copy() const override;
  void scale(double factor) override;
  void draw(const ImageDrawContext& context) const override;
  void load(IO::InStream* stream) override;
  void save(IO::OutStream* stream) const override;

private:
  PolygonShape m_shape;
};

class KYBFIGURE2_EXPORT ImageDataFixedPolygon : public ImageDataElement
{
public:
  ImageDataFixedPolygon();
  ImageDataFixedPolygon(const BaVec2d<double>& position, const Polygon2d& polygon, const LineStyle& line,
                        const FillStyle& fill);
  ~ImageDataFixedPolygon() override;

  const Polygon2d& getPolygon() const { return m_shape.polygon; }
  void setClosed(bool closed) { m_shape.closed = closed; }
  bool getClosed() const { return m_shape.closed; }
  ImageDataElement* copy() const override;
  void scale(double factor) override;
  void draw(const ImageDrawContext& context) const override;
  void load(IO::InStream* stream) override;
  void save(IO::OutStream* stream) const override;

private:
  PolygonShape m_shape;
  LineStyle m_lineStyle;
  FillStyle m_fillStyle;
};

class KYBFIGURE2_EXPORT ImageDataFixedGrid : public ImageDataElement
{
public:
  using GridLine = std::pair<BaVec2d<double>, BaVec2d<double>>;

  ImageDataFixedGrid();
  ImageDataFixedGrid(const std::vector<GridLine>& lines, const LineStyle& style);
  ~ImageDataFixedGrid() override;

  void addLine(const GridLine& line) { m_lines.push_back(line); }
  const std::vector<GridLine>& getLines() const { return m_lines; }
  void setLineStyle(const LineStyle& style) { m_lineStyle = style; }
  const LineStyle& getLineStyle() const { return m_lineStyle; }
  ImageDataElement* copy() const override;
  void scale(double factor) override;
  void draw(const ImageDrawContext& context) const override;
  void load(IO::InStream* stream) override;
  void save(IO::OutStream* stream) const override;

private:
  std::vector<GridLine> m_lines;
  LineStyle m_lineStyle;
};

} // namespace Fig2
} // namespace Kyb
