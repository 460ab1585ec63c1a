#pragma once

#include "fig_element.h"

#include <utility>

namespace Kyb::Fig2
{
// A straight line from point 1 (the origin) to point 2, with an optional arrow
// head or symbol at each end.
class KYBFIGURE2_EXPORT Line : public Element
{
public:
  static const char* const PARAM_POINT1;
  static const char* const PARAM_POINT2;
  static const char* const PARAM_ARROW_1;
  static const char* const PARAM_ARROW_2;
  static const char* const PARAM_SYMBOL_1;
  static const char* const PARAM_SYMBOL_2;
  // The opening angle of arrow heads: 20 degrees.
  static constexpr double ARROW_OPENING = 0.3490658503988659;

  Line();
  Line(const Line& other);
  ~Line() override;

  const Kyb::BaVec2d<double>& getPoint1() const { return m_point1; }
  void setPoint1(const Kyb::BaVec2d<double>& point);
  // Point 2 in the line's own, unturned frame.
  const Kyb::BaVec2d<double>& getPoint2() const { return m_point2; }
  void setPoint2(const Kyb::BaVec2d<double>& point);
  const std::pair<bool, bool>& getArrowInfo() const { return m_arrows; }
  void setArrowInfo(const std::pair<bool, bool>& arrows);
  const std::pair<Symbol, Symbol>& getSymbolInfo() const { return m_symbols; }
  void setSymbolInfo(const std::pair<Symbol, Symbol>& symbols);

  Element* copy() const override { return new Line(*this); }
  unsigned int getEstimatedObjectSize() const override;
  bool isTokenUsed(const QString&) const override { return false; }
  bool isDataValid(const Kyb::StageIdentifier&, const FigureTokenInterface*) const override { return true; }
  Kyb::Polygon2d computeCoveredPolygon(bool withExtras) const override;
  void load(Kyb::IO::InStream& stream, int arg1, int arg2) override;
  void save(Kyb::IO::OutStream& stream, int arg1, int arg2) const override;
  std::istream& loadFromStream(std::istream& in) override;
  std::ostream& saveToStream(std::ostream& out) const override;
  QString getParameterString() const override;
  void createFromParameterString(QString& parameters) override;
  bool dragPointMove(unsigned int index, const Kyb::BaVec2d<double>& position) override;
  bool draw(const FigureTokenInterface* tokens, Painter& painter, int step) const override;
  bool isPointIn(const Kyb::BaVec2d<double>& point) const override;
  void setOrigin(const Kyb::BaVec2d<double>& origin) override;
  void setAlignmentOrigin(const Kyb::BaVec2d<double>& point) override { setOrigin(point); }
  Kyb::BaVec2d<double> getAlignmentOrigin() const override { return getOrigin(); }
  bool hasAngle() const override { return true; }
  bool hasBorder() const override { return true; }
  void computeDynamicData(const Kyb::StageIdentifier& stage, const FigureTokenInterface* tokens) override;

private:
  // The head at end 0 (point 1) or 1 (point 2), and where the shaft ends.
  Kyb::Polygon2d computeArrow(int end, Kyb::BaVec2d<double>* shaftEnd) const;
  bool showsSymbol(int end) const;

  Kyb::BaVec2d<double> m_point1;
  Kyb::BaVec2d<double> m_point2;
  std::pair<bool, bool> m_arrows{false, false};
  std::pair<Symbol, Symbol> m_symbols{Symbol::null, Symbol::null};
};

// A closed polygon whose vertices are kept relative to the origin.
class KYBFIGURE2_EXPORT Polygon : public Element
{
public:
  static const char* const PARAM_POLYGON;

  Polygon();
  Polygon(const Polygon& other);
  ~Polygon() override;

  const Kyb::Polygon2d& getPolygon() const { return m_polygon; }
  void setPolygon(const Kyb::Polygon2d& polygon);
  static QString getCoordinateString(const Kyb::BaVec2d<double>& point);

  Element* copy() const override { return new Polygon(*this); }
  unsigned int getEstimatedObjectSize() const override;
  bool isTokenUsed(const QString&) const override { return false; }
  bool isDataValid(const Kyb::StageIdentifier&, const FigureTokenInterface*) const override { return true; }
  Kyb::Polygon2d computeCoveredPolygon(bool withBorder) const override;
  void load(Kyb::IO::InStream& stream, int arg1, int arg2) override;
  void save(Kyb::IO::OutStream& stream, int arg1, int arg2) const override;
  std::istream& loadFromStream(std::istream& in) override;
  std::ostream& saveToStream(std::ostream& out) const override;
  QString getParameterString() const override;
  void createFromParameterString(QString& parameters) override;
  bool dragPointMove(unsigned int index, const Kyb::BaVec2d<double>& position) override;
  bool draw(const FigureTokenInterface* tokens, Painter& painter, int step) const override;
  void setAlignmentOrigin(const Kyb::BaVec2d<double>& point) override { setOrigin(point); }
  Kyb::BaVec2d<double> getAlignmentOrigin() const override { return getOrigin(); }
  bool hasAngle() const override { return true; }
  bool hasBorder() const override { return true; }
  bool hasBackground() const override { return true; }
  void computeDynamicData(const Kyb::StageIdentifier& stage, const FigureTokenInterface* tokens) override;

private:
  std::vector<Kyb::BaVec2d<double>> absoluteVertices() const;
  Kyb::Polygon2d turned(const std::vector<Kyb::BaVec2d<double>>& points) const;

  Kyb::Polygon2d m_polygon{true};
};

} // namespace Kyb::Fig2
