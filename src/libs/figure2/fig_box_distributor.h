#pragma once

#include "fig_global.h"

#include "BaVec2d.h"
#include "Line2d.h"

#include <memory>
#include <vector>

namespace Kyb
{
class Rect;
class StageIdentifier;

namespace Fig2
{
class Element;
class FigureTokenInterface;
class LabelBase;

// Arranges the boxes of labels inside a rectangular area so that they cover
// neither each other, the other elements nor the points the labels refer to:
// either on free lines near the border (distribute) or beside their anchors
// (placeAtElement). Built for one placement run and then destroyed.
class KYBFIGURE2_EXPORT BoxDistributor
{
public:
  enum Direction_t : std::uint32_t
  {
    MINUS_X = 0,
    PLUS_X = 1,
    MINUS_Y = 2,
    PLUS_Y = 3
  };
  enum Place_t : std::uint32_t
  {
    PLACE_OK = 0,
    PLACE_NONE = 1,
    PLACE_CROWDED = 2
  };

  // An axis-parallel box: top-left corner and size.
  struct Box
  {
    BaVec2d<double> corner;
    BaVec2d<double> size;
    // Whether the interiors overlap: touching boxes do not.
    bool overlaps(const Box& other) const;
    Box enlarged(double margin) const;
  };

  // One box to place or to avoid; moving it moves its label.
  class KYBFIGURE2_EXPORT TextBox
  {
  public:
    TextBox() = default;

    const BaVec2d<double>& getPoint() const { return m_anchor; }
    void setPoint(const BaVec2d<double>& anchor);
    bool isPointValid() const { return m_anchorValid; }
    const BaVec2d<double>& getPos() const { return m_box.corner; }
    void setPos(const BaVec2d<double>& position);
    void setPosX(double x) { setPos({x, m_box.corner.y}); }
    void setPosY(double y) { setPos({m_box.corner.x, y}); }
    const BaVec2d<double>& getOffset() const { return m_offset; }
    void setOffset(const BaVec2d<double>& offset);
    void setSize(const BaVec2d<double>& size) { m_box.size = size; }
    double getSizeX() const { return m_box.size.x; }
    double getSizeY() const { return m_box.size.y; }
    const Box& getBoundingBox() const { return m_box; }
    BaVec2d<double> getCenter() const { return m_box.corner + m_box.size / 2.0; }
    double getMinEdgeFree() const { return m_minEdgeFree; }
    void setMinEdgeFree(double edge) { m_minEdgeFree = edge; }
    double getMinBoxDist() const { return m_minBoxDist; }
    void setMinBoxDist(double distance) { m_minBoxDist = distance; }
    // The label moved with the box, or null.
    Element* getLabel() const { return m_label; }
    void setLabel(Element* label) { m_label = label; }

    // a before b: the smaller key, then the smaller area key.
    int operator()(const TextBox& a, const TextBox& b) const;

    double key = 0.0;
    double areaKey = 0.0;

  private:
    Element* m_label = nullptr;
    BaVec2d<double> m_anchor{0.0, 0.0};
    bool m_anchorValid = false;
    BaVec2d<double> m_offset{0.0, 0.0};
    Box m_box{{0.0, 0.0}, {0.0, 0.0}};
    double m_minEdgeFree = 0.0;
    double m_minBoxDist = 0.0;
  };

  using BoxList = std::vector<TextBox*>;

  // A segment boxes are put on, on its inward side; linked into a ring.
  class KYBFIGURE2_EXPORT FreeLine2d
  {
  public:
    FreeLine2d() = default;

    // A line without direction is a programming error; negative components are turned round.
    void setLine(const Kyb::Line2d& line);
    void setDirection(Direction_t direction);
    const Kyb::Line2d& getLine() const { return m_line; }
    bool isVertical() const { return m_vertical; }
    Direction_t getDirection() const { return m_direction; }
    BaVec2d<double> getStart() const { return m_line.getPoint(); }
    BaVec2d<double> getEnd() const { return m_line.getPoint() + m_line.getDirection(); }

    void closestEdge(const BaVec2d<double>& point, double* squaredDistance, BaVec2d<double>* closest) const;
    void closestPoint(const BaVec2d<double>& point, double* squaredDistance, BaVec2d<double>* closest) const;
    bool intersects(const Kyb::Line2d& ray, double* squaredDistance, BaVec2d<double>* position, double halfWidth,
                    double halfHeight) const;
    bool correctBoxPosition(TextBox& box) const;
    unsigned int calcIntersections(const BoxList& obstacles, const TextBox& box, bool all) const;
    bool findPlaceInDir(const BoxList& obstacles, TextBox& box, bool* moved, int sign, int hops,
                        bool recomputeSign) const;
    Place_t findPlace(const BoxList& obstacles, TextBox& box, int numberOfLines) const;

    FreeLine2d* next = nullptr;
    FreeLine2d* prev = nullptr;
    double step = 0.1;

  private:
    // Signed distance from the line shifted inward by `shift`, positive on the inward side.
    double inwardDistance(const BaVec2d<double>& point, double shift) const;
    BaVec2d<double> inwardNormal() const;
    void pushPast(TextBox& box, const Box& obstacle, int sign) const;

    Kyb::Line2d m_line;
    double m_lengthSquared = 0.0;
    Direction_t m_direction = MINUS_X;
    bool m_vertical = true;
  };

  BoxDistributor(double width, double height, double edgeFree, double boxDistance);
  ~BoxDistributor();
  BoxDistributor(const BoxDistributor&) = delete;
  BoxDistributor& operator=(const BoxDistributor&) = delete;

  void setTokenInterface(const FigureTokenInterface* tokenInterface) { m_tokenInterface = tokenInterface; }
  static void setElementDistance(double x, double y);
  static BaVec2d<double> getElementDistance();
  // Whether a colour legend element touches an edge of the area, and how far it reaches in.
  static bool legendAtBorder(const BaVec2d<double>& areaSize, const Element* legend, bool enabled, bool vertical,
                             double distance, double* extent, Direction_t* side);

  void moveSide(Direction_t side, double extent);
  void addFreeLine2d(const Kyb::Line2d& line, Direction_t direction);
  // A label to place; its connector point is the anchor.
  void addTextBox(LabelBase* label);
  // A label to place whose connector starts at the anchor; LabelBase::INVALID_POINT stands for none.
  void addTextBox(Element* label, const BaVec2d<double>& anchor);
  void addFixedBox(const Kyb::Rect& rectangle);
  void addFixedBox(Element* element);
  // A label that stays where it is but whose connector counts in crossings.
  void addFixedTextBox(LabelBase* label);
  void addFixedTextBox(Element* label, const BaVec2d<double>& anchor);
  BaVec2d<double> calcFocalPoint() const;
  void distribute(const Kyb::StageIdentifier& stage);
  void distribute(const Kyb::StageIdentifier& stage, BaVec2d<double> focalPoint);
  void placeAtElement(const Kyb::StageIdentifier& stage);

  bool isValid() const { return m_valid; }
  const std::vector<std::unique_ptr<FreeLine2d>>& getFreeLines() const { return m_freeLines; }
  const BoxList& getTextBoxes() const { return m_textBoxes; }
  const BoxList& getFixedBoxes() const { return m_fixedBoxes; }

private:
  TextBox* newBox();
  TextBox* newElementBox(Element* element);
  BaVec2d<double> clampIntoArea(BaVec2d<double> point) const;
  bool hasRoomForPlacement() const;
  void linkRing();
  void findFreeLine2d(const Kyb::Line2d& ray, TextBox& box, FreeLine2d** line) const;
  void findClosestFreeLine2d(TextBox& box, FreeLine2d** line) const;
  FreeLine2d* chooseLine(TextBox& box, const BaVec2d<double>& focalPoint) const;
  void evaluateCandidates(TextBox& box, const BoxList& insertionOrder) const;
  void updateLabels(const Kyb::StageIdentifier& stage) const;

  std::vector<std::unique_ptr<TextBox>> m_boxes; // owns every box of both lists
  BoxList m_textBoxes;
  BoxList m_fixedBoxes;
  std::vector<BaVec2d<double>> m_fixedAnchors;
  std::vector<std::unique_ptr<FreeLine2d>> m_freeLines;
  double m_width;
  double m_height;
  double m_edgeFree;
  double m_boxDistance;
  bool m_valid = true;
  const FigureTokenInterface* m_tokenInterface = nullptr;
};

} // namespace Fig2
} // namespace Kyb
