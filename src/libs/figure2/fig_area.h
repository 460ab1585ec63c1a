#pragma once

#include "fig_element.h"

#include <utility>

namespace Kyb::Fig2
{
// The base of rectangular elements: the origin is the centre, the size the
// width and height; the area turns about its centre by the element angle.
class KYBFIGURE2_EXPORT AreaBase : public Element
{
public:
  static constexpr double HIGHLIGHTED_BORDER_WIDTH = 0.2;

  ~AreaBase() override;

  unsigned int getEstimatedObjectSize() const override;
  bool isDataValid(const Kyb::StageIdentifier& stage, const FigureTokenInterface* tokens) const override;
  Kyb::Polygon2d computeCoveredPolygon(bool withBorder) const override;
  std::istream& loadFromStream(std::istream& in) override;
  std::ostream& saveToStream(std::ostream& out) const override;
  bool dragPointMove(unsigned int index, const Kyb::BaVec2d<double>& position) override;
  bool draw(const FigureTokenInterface* tokens, Painter& painter, int step) const override;
  void setAlignmentOrigin(const Kyb::BaVec2d<double>& point) override;
  Kyb::BaVec2d<double> getAlignmentOrigin() const override;
  bool hasSize() const override { return true; }
  bool hasMinimumSize() const override { return true; }
  Kyb::BaVec2d<double> getMinimumSize() const override { return m_minimumSize; }
  bool hasAngle() const override { return true; }
  bool hasBackground() const override { return true; }
  bool hasBorder() const override { return true; }
  bool hasPivotAlignment() const override { return true; }
  void computeDynamicData(const Kyb::StageIdentifier& stage, const FigureTokenInterface* tokens) override;

  // The unturned inner corner with the smallest coordinates, and the inner size.
  Kyb::BaVec2d<double> getDrawingOrigin() const;
  Kyb::BaVec2d<double> getDrawingSize() const;
  void drawBackground(Painter& painter) const;
  void drawBorder(Painter& painter) const;

protected:
  explicit AreaBase(Type_t type);
  AreaBase(const AreaBase& other);

  void setMinimumSize(const Kyb::BaVec2d<double>& size) { m_minimumSize = size; }

private:
  Kyb::BaVec2d<double> m_minimumSize;
};

class KYBFIGURE2_EXPORT Rectangle : public AreaBase
{
public:
  Rectangle();
  Rectangle(const Rectangle& other);
  ~Rectangle() override;

  Element* copy() const override { return new Rectangle(*this); }
  bool isTokenUsed(const QString&) const override { return false; }
  std::istream& loadFromStream(std::istream& in) override;
  std::ostream& saveToStream(std::ostream& out) const override;
};

class KYBFIGURE2_EXPORT Ellipse : public AreaBase
{
public:
  Ellipse();
  Ellipse(const Ellipse& other);
  ~Ellipse() override;

  Element* copy() const override { return new Ellipse(*this); }
  bool isTokenUsed(const QString&) const override { return false; }
  std::istream& loadFromStream(std::istream& in) override;
  std::ostream& saveToStream(std::ostream& out) const override;
  bool draw(const FigureTokenInterface* tokens, Painter& painter, int step) const override;
};

// The area base of elements that show content of their own size (logos,
// images): it aligns, scales and pans that content.
class KYBFIGURE2_EXPORT AlignedElement : public AreaBase
{
public:
  static const char* const PARAM_AUTO_SCALE;
  static const char* const PARAM_SCALING;
  static const char* const PARAM_ALIGN_X;
  static const char* const PARAM_ALIGN_Y;
  static const char* const PARAM_INNER_ORIGIN;

  ~AlignedElement() override;

  bool getAutoScale() const { return m_autoScale; }
  void setAutoScale(bool autoScale);
  double getScaling() const { return m_scaling; }
  void setScaling(double scaling);
  Kyb::Alignment_t getAlignmentX() const { return m_alignmentX; }
  void setAlignmentX(Kyb::Alignment_t alignment);
  Kyb::Alignment_t getAlignmentY() const { return m_alignmentY; }
  void setAlignmentY(Kyb::Alignment_t alignment);
  const Kyb::BaVec2d<double>& getInnerOrigin() const { return m_innerOrigin; }
  void setInnerOrigin(const Kyb::BaVec2d<double>& origin);

  unsigned int getEstimatedObjectSize() const override;
  void load(Kyb::IO::InStream& stream, int arg1, int arg2) override;
  void save(Kyb::IO::OutStream& stream, int arg1, int arg2) const override;
  std::istream& loadFromStream(std::istream& in) override;
  std::ostream& saveToStream(std::ostream& out) const override;
  QString getParameterString() const override;
  void createFromParameterString(QString& parameters) override;
  bool hasHandle(Kyb::BaVec2d<double>* position) const override;
  void handleDragStart() override;
  void handleMove(const Kyb::BaVec2d<double>& movement) override;
  void handleDragEnd() override;

  // Smallest and largest allowed inner origin.
  virtual std::pair<Kyb::BaVec2d<double>, Kyb::BaVec2d<double>> getInnerOriginBounds() const = 0;

protected:
  explicit AlignedElement(Type_t type);
  AlignedElement(const AlignedElement& other);

  // The size of the content on the page.
  virtual Kyb::BaVec2d<double> getInnerElementSize() const = 0;
  Kyb::BaVec2d<double> computeInnerDrawingSize(const Kyb::BaVec2d<double>& contentSize) const;
  Kyb::BaVec2d<double> computeInnerDrawingOrigin(const Kyb::BaVec2d<double>& contentSize) const;

private:
  bool m_autoScale = true;
  double m_scaling = 1.0;
  Kyb::Alignment_t m_alignmentX = Kyb::ALIGN_CENTER;
  Kyb::Alignment_t m_alignmentY = Kyb::ALIGN_CENTER;
  Kyb::BaVec2d<double> m_innerOrigin;
  Kyb::BaVec2d<double> m_dragOffset;
};

} // namespace Kyb::Fig2
