#include "fig_box_distributor.h"

#include "fig_element.h"
#include "fig_label.h"

#include "LineSegment2d.h"
#include "Polygon2d.h"
#include "Rect.h"
#include "kyb_error.h"

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cmath>

namespace Kyb::Fig2
{
namespace
{
constexpr double TOUCH_MARGIN = 1e-12;
constexpr int PUSH_BUDGET = 100;
constexpr int MAX_BAD_PLACES = 3;
constexpr double ANCHOR_SQUARE_HALF_SIDE = 1.0;

// Process-wide gaps between an anchor and the box placed beside it; the first
// distributor fixes them unless they were set explicitly. Layout may run on workers.
std::atomic<double> s_elementDistanceX{DBL_MAX};
std::atomic<double> s_elementDistanceY{DBL_MAX};

bool isNearlyEqual(double a, double b)
{
  return b != 0.0 ? std::fabs(a - b) <= std::fabs(b) * 1e-12 : std::fabs(a) <= 1e-50;
}

bool isNearlyInvalidPoint(const BaVec2d<double>& point)
{
  return isNearlyEqual(point.x, LabelBase::INVALID_POINT.x) || isNearlyEqual(point.y, LabelBase::INVALID_POINT.y);
}

bool isLabel(const Element* element)
{
  const Element::Type_t type = element->getType();
  return type == Element::LABEL || type == Element::CHART_LEGEND || type == Element::IMAGE_LABEL;
}

// "r is better than best": clearly smaller, or the first one.
bool isBetter(double candidate, bool haveBest, double best)
{
  return !haveBest || candidate + 1e-12 < best - 1e-12;
}

double squaredDistance(const BaVec2d<double>& a, const BaVec2d<double>& b)
{
  return (a - b).lengthSquared();
}

// An element's box: its size plus the border line, which is centred on the edge.
BaVec2d<double> outerSize(const Element* element)
{
  BaVec2d<double> size = element->getSize();
  const LineStyle& border = element->getBorder();
  if (border.getStyle() != LineStyle::NONE)
    size += BaVec2d<double>(border.getWidth(), border.getWidth());
  return size;
}

void setElementDistanceIfUnset(std::atomic<double>& distance, double value)
{
  double unset = DBL_MAX;
  distance.compare_exchange_strong(unset, value);
}
} // namespace

// ---- Box ----------------------------------------------------------------

bool BoxDistributor::Box::overlaps(const Box& other) const
{
  return corner.x < other.corner.x + other.size.x && other.corner.x < corner.x + size.x &&
         corner.y < other.corner.y + other.size.y && other.corner.y < corner.y + size.y;
}

BoxDistributor::Box BoxDistributor::Box::enlarged(double margin) const
{
  return {corner - BaVec2d<double>(margin, margin), size + BaVec2d<double>(2 * margin, 2 * margin)};
}

// ---- TextBox ----------------------------------------------------------------

void BoxDistributor::TextBox::setPoint(const BaVec2d<double>& anchor)
{
  m_anchor = anchor;
  m_anchorValid = true;
}

void BoxDistributor::TextBox::setPos(const BaVec2d<double>& position)
{
  m_box.corner = position;
  if (m_label != nullptr)
    m_label->setOrigin(position + m_offset);
}

void BoxDistributor::TextBox::setOffset(const BaVec2d<double>& offset)
{
  m_offset = offset;
  if (m_label != nullptr)
    m_label->setOrigin(m_box.corner + m_offset);
}

int BoxDistributor::TextBox::operator()(const TextBox& a, const TextBox& b) const
{
  return a.key < b.key || (a.key == b.key && a.areaKey < b.areaKey);
}

// ---- FreeLine2d ---------------------------------------------------------------

void BoxDistributor::FreeLine2d::setLine(const Kyb::Line2d& line)
{
  BaVec2d<double> start = line.getPoint();
  BaVec2d<double> direction = line.getDirection();
  if (std::fabs(direction.x) <= 1e-50 && std::fabs(direction.y) <= 1e-50)
    Kyb::progError("Kyb::Fig2::BoxDistributor::FreeLine2d::setLine", "fig_box_distributor", __LINE__,
                   "linien muessen senkrecht oder waagerecht sein");
  if (direction.x < 0.0)
  {
    start.x += direction.x;
    direction.x = -direction.x;
  }
  if (direction.y < 0.0)
  {
    start.y += direction.y;
    direction.y = -direction.y;
  }
  m_line = Kyb::Line2d(start, direction);
  m_lengthSquared = direction.lengthSquared();
}

void BoxDistributor::FreeLine2d::setDirection(Direction_t direction)
{
  m_direction = direction;
  m_vertical = direction == MINUS_X || direction == PLUS_X;
}

BaVec2d<double> BoxDistributor::FreeLine2d::inwardNormal() const
{
  switch (m_direction)
  {
  case MINUS_X:
    return {-1.0, 0.0};
  case PLUS_X:
    return {1.0, 0.0};
  case MINUS_Y:
    return {0.0, -1.0};
  case PLUS_Y:
    return {0.0, 1.0};
  }
  return {0.0, 0.0};
}

double BoxDistributor::FreeLine2d::inwardDistance(const BaVec2d<double>& point, double shift) const
{
  const BaVec2d<double> normal = inwardNormal();
  return (point - (getStart() + normal * shift)).dot(normal);
}

void BoxDistributor::FreeLine2d::closestEdge(const BaVec2d<double>& point, double* squared,
                                             BaVec2d<double>* closest) const
{
  const double toStart = squaredDistance(getStart(), point);
  const double toEnd = squaredDistance(getEnd(), point);
  *closest = toStart < toEnd ? getStart() : getEnd();
  *squared = std::min(toStart, toEnd);
}

void BoxDistributor::FreeLine2d::closestPoint(const BaVec2d<double>& point, double* squared,
                                              BaVec2d<double>* closest) const
{
  const BaVec2d<double> foot = m_line.perpend(point);
  if (squaredDistance(getStart(), foot) <= m_lengthSquared && squaredDistance(getEnd(), foot) <= m_lengthSquared)
  {
    *closest = foot;
    *squared = squaredDistance(foot, point);
    return;
  }
  closestEdge(point, squared, closest);
}

bool BoxDistributor::FreeLine2d::intersects(const Kyb::Line2d& ray, double* squared, BaVec2d<double>* position,
                                            double halfWidth, double halfHeight) const
{
  const double shift = m_vertical ? halfWidth : halfHeight;
  const Kyb::Line2d shifted(getStart() + inwardNormal() * shift, m_line.getDirection());
  BaVec2d<double> crossing;
  const bool crossed = shifted.intersect(ray, &crossing);
  const BaVec2d<double> candidate = crossing - BaVec2d<double>(halfWidth, halfHeight);
  const BaVec2d<double> focal = ray.getPoint();
  const BaVec2d<double> anchor = focal + ray.getDirection();
  const double s1 = inwardDistance(focal, 2.0 * shift);
  const double s2 = inwardDistance(anchor, 2.0 * shift);
  const bool sameSide = (s1 >= 0.0 && s2 >= 0.0) || (s1 <= 0.0 && s2 <= 0.0);
  bool inward = false;
  if (sameSide && std::fabs(s2) <= std::fabs(s1))
    inward = s2 >= 0.0;
  else if (s2 <= 0.0)
  {
    // The anchor lies within one box extent of the line, or beyond it.
    *position = anchor;
    *squared = 0.0;
    return true;
  }
  const bool within = crossed && squaredDistance(candidate, getStart()) < m_lengthSquared &&
                      squaredDistance(candidate, getEnd()) < m_lengthSquared;
  if (within && inward)
  {
    *position = candidate;
    *squared = squaredDistance(candidate, anchor);
    return true;
  }
  if (inward)
  {
    closestEdge(candidate, squared, position);
    return false;
  }
  *position = {0.0, 0.0};
  *squared = -1.0;
  return false;
}

bool BoxDistributor::FreeLine2d::correctBoxPosition(TextBox& box) const
{
  const BaVec2d<double> start = getStart();
  const BaVec2d<double> end = getEnd();
  BaVec2d<double> position = box.getPos();
  switch (m_direction)
  {
  case MINUS_X:
    position.x = start.x - box.getSizeX();
    break;
  case PLUS_X:
    position.x = start.x;
    break;
  case MINUS_Y:
    position.y = start.y - box.getSizeY();
    break;
  case PLUS_Y:
    position.y = start.y;
    break;
  }
  bool clamped = false;
  if (m_vertical)
  {
    if (position.y < start.y)
    {
      position.y = start.y;
      clamped = true;
    }
    if (position.y + box.getSizeY() > end.y)
    {
      position.y = end.y - box.getSizeY();
      clamped = true;
    }
  }
  else
  {
    if (position.x + box.getSizeX() > end.x)
    {
      position.x = end.x - box.getSizeX();
      clamped = true;
    }
    if (position.x < start.x)
    {
      position.x = start.x;
      clamped = true;
    }
  }
  box.setPos(position);
  return !clamped;
}

unsigned int BoxDistributor::FreeLine2d::calcIntersections(const BoxList& obstacles, const TextBox& box, bool all) const
{
  const Kyb::LineSegment2d connector(box.getPoint(), box.getCenter());
  unsigned int count = 0;
  for (const TextBox* obstacle : obstacles)
  {
    if (!obstacle->isPointValid())
      continue;
    if (!all && !(obstacle->key > box.key || (obstacle->key == box.key && obstacle->areaKey >= box.areaKey)))
      continue;
    const bool sameAnchor = squaredDistance(obstacle->getPoint(), box.getPoint()) < 1e-24;
    const bool sameCentre = squaredDistance(obstacle->getCenter(), box.getCenter()) < 1e-24;
    const bool centreOnAnchor = squaredDistance(box.getCenter(), obstacle->getPoint()) < 1e-24;
    if (sameAnchor || sameCentre || centreOnAnchor)
      continue;
    if (connector.overlap(Kyb::LineSegment2d(obstacle->getPoint(), obstacle->getCenter())))
      ++count;
  }
  return count;
}

void BoxDistributor::FreeLine2d::pushPast(TextBox& box, const Box& obstacle, int sign) const
{
  if (m_vertical)
    box.setPosY(sign > 0 ? obstacle.corner.y + obstacle.size.y + step : obstacle.corner.y - box.getSizeY() - step);
  else
    box.setPosX(sign > 0 ? obstacle.corner.x + obstacle.size.x + step : obstacle.corner.x - box.getSizeX() - step);
}

bool BoxDistributor::FreeLine2d::findPlaceInDir(const BoxList& obstacles, TextBox& box, bool* moved, int sign, int hops,
                                                bool recomputeSign) const
{
  if (hops <= 0)
    return false;
  correctBoxPosition(box);
  if (recomputeSign || sign == 0)
  {
    const BaVec2d<double> centre = box.getCenter();
    sign = squaredDistance(getEnd(), centre) > squaredDistance(getStart(), centre) ? 1 : -1;
  }
  int budget = PUSH_BUDGET;
  bool hit = true;
  while (hit && budget > 0)
  {
    hit = false;
    for (const TextBox* obstacle : obstacles)
    {
      const Box enlarged = obstacle->getBoundingBox().enlarged(TOUCH_MARGIN);
      if (!box.getBoundingBox().overlaps(enlarged))
        continue;
      *moved = true;
      pushPast(box, enlarged, sign);
      --budget;
      hit = true;
      break;
    }
  }
  if (correctBoxPosition(box))
    return true;
  // The box ran off this line: continue on the nearer neighbour of the ring.
  if (next == nullptr || prev == nullptr)
    Kyb::progError("Kyb::Fig2::BoxDistributor::FreeLine2d::findPlaceInDir", "fig_box_distributor", __LINE__,
                   "<prev> oder <next> in FreeLine2d nicht gesetzt!");
  double toNext = 0.0;
  double toPrev = 0.0;
  BaVec2d<double> nextPoint;
  BaVec2d<double> prevPoint;
  next->closestEdge(box.getPos(), &toNext, &nextPoint);
  prev->closestEdge(box.getPos(), &toPrev, &prevPoint);
  const FreeLine2d* neighbour = toPrev <= toNext ? prev : next;
  box.setPos(toPrev <= toNext ? prevPoint : nextPoint);
  return neighbour->findPlaceInDir(obstacles, box, moved, sign, hops - 1, true);
}

BoxDistributor::Place_t BoxDistributor::FreeLine2d::findPlace(const BoxList& obstacles, TextBox& box,
                                                              int numberOfLines) const
{
  const BaVec2d<double> start = box.getPos();
  unsigned int countA = 0;
  unsigned int countB = 0;
  BaVec2d<double> positionA = start;
  BaVec2d<double> positionB = start;
  bool movedA = false;
  const bool okA = findPlaceInDir(obstacles, box, &movedA, 1, numberOfLines, false);
  if (okA)
  {
    countA = calcIntersections(obstacles, box, false);
    positionA = box.getPos();
    if (!movedA)
      return PLACE_OK;
  }
  box.setPos(start);
  bool movedB = false;
  const bool okB = findPlaceInDir(obstacles, box, &movedB, -1, numberOfLines, false);
  if (okB)
  {
    positionB = box.getPos();
    countB = calcIntersections(obstacles, box, false);
  }
  bool takeA = false;
  if (okA && countA < countB)
    takeA = true;
  else if (okA && countA == countB)
  {
    if (!okB)
      takeA = true;
    else
    {
      box.setPos(positionA);
      const unsigned int allA = calcIntersections(obstacles, box, true);
      box.setPos(positionB);
      const unsigned int allB = calcIntersections(obstacles, box, true);
      if (allA != allB)
        takeA = allA < allB;
      else
        takeA = squaredDistance(positionA, start) - 1e-12 <= squaredDistance(positionB, start);
    }
  }
  else
    takeA = !okB;
  box.setPos(takeA ? positionA : positionB);
  if (!okA && !okB)
    return PLACE_NONE;
  return std::min(countA, countB) >= 3 ? PLACE_CROWDED : PLACE_OK;
}

// ---- BoxDistributor ---------------------------------------------------------------

BoxDistributor::BoxDistributor(double width, double height, double edgeFree, double boxDistance)
    : m_width(width),
      m_height(height),
      m_edgeFree(edgeFree),
      m_boxDistance(boxDistance)
{
  const double e = edgeFree;
  struct Border
  {
    BaVec2d<double> start;
    BaVec2d<double> direction;
    Direction_t inward;
  };
  const Border borders[] = {{{e, e}, {0.0, height - 2 * e}, PLUS_X},
                            {{e, height - e}, {width - 2 * e, 0.0}, MINUS_Y},
                            {{width - e, e}, {0.0, height - 2 * e}, MINUS_X},
                            {{e, e}, {width - 2 * e, 0.0}, PLUS_Y}};
  for (const Border& border : borders)
  {
    if (border.direction.lengthSquared() < 2.0)
    {
      m_valid = false;
      return;
    }
  }
  for (const Border& border : borders)
  {
    auto line = std::make_unique<FreeLine2d>();
    line->setLine(Kyb::Line2d(border.start, border.direction));
    line->setDirection(border.inward);
    m_freeLines.push_back(std::move(line));
  }
  linkRing();
  setElementDistanceIfUnset(s_elementDistanceX, width * 0.007);
  setElementDistanceIfUnset(s_elementDistanceY, height * 0.007);
}

BoxDistributor::~BoxDistributor() = default;

void BoxDistributor::linkRing()
{
  const std::size_t count = m_freeLines.size();
  for (std::size_t i = 0; i < count; ++i)
  {
    m_freeLines[i]->next = m_freeLines[(i + 1) % count].get();
    m_freeLines[i]->prev = m_freeLines[(i + count - 1) % count].get();
  }
}

void BoxDistributor::setElementDistance(double x, double y)
{
  s_elementDistanceX.store(x);
  s_elementDistanceY.store(y);
}

BaVec2d<double> BoxDistributor::getElementDistance()
{
  return {s_elementDistanceX.load(), s_elementDistanceY.load()};
}

bool BoxDistributor::legendAtBorder(const BaVec2d<double>& areaSize, const Element* legend, bool enabled, bool vertical,
                                    double distance, double* extent, Direction_t* side)
{
  if (!enabled)
    return false;
  Kyb::Rect bounds;
  for (const BaVec2d<double>& point : legend->getCoveredPolygon().getPoints())
    bounds.addPoint(point);
  const double low = vertical ? bounds.min.y : bounds.min.x;
  const double high = vertical ? bounds.max.y : bounds.max.x;
  const double areaEnd = vertical ? areaSize.y : areaSize.x;
  bool atBorder = false;
  if (low <= distance + 1e-12)
  {
    *extent = high;
    *side = vertical ? MINUS_Y : MINUS_X;
    atBorder = true;
  }
  if (high >= areaEnd - distance - 1e-12)
  {
    *extent = areaEnd - low;
    *side = vertical ? PLUS_Y : PLUS_X;
    atBorder = true;
  }
  return atBorder;
}

void BoxDistributor::moveSide(Direction_t side, double extent)
{
  if (!m_valid)
    return;
  const double e = m_edgeFree;
  for (auto line = m_freeLines.begin(); line != m_freeLines.end();)
  {
    BaVec2d<double> start = (*line)->getStart();
    BaVec2d<double> direction = (*line)->getLine().getDirection();
    const BaVec2d<double> end = start + direction;
    const bool vertical = (*line)->isVertical();
    switch (side)
    {
    case MINUS_X:
      if (start.x < extent + e)
      {
        if (!vertical)
          direction.x -= extent + e - start.x;
        start.x = extent + e;
      }
      break;
    case PLUS_X:
      if (end.x > m_width - extent - e)
      {
        const double overhang = end.x - (m_width - extent - e);
        if (vertical)
          start.x -= overhang;
        else
          direction.x -= overhang;
      }
      break;
    case MINUS_Y:
      if (start.y < extent + e)
      {
        if (vertical)
          direction.y -= extent + e - start.y;
        start.y = extent + e;
      }
      break;
    case PLUS_Y:
      if (end.y > m_height - extent - e)
      {
        const double overhang = end.y - (m_height - extent - e);
        if (vertical)
          direction.y -= overhang;
        else
          start.y -= overhang;
      }
      break;
    }
    // A line left without room takes no boxes any more.
    if ((vertical ? direction.y : direction.x) <= 0.0)
    {
      line = m_freeLines.erase(line);
      continue;
    }
    (*line)->setLine(Kyb::Line2d(start, direction));
    ++line;
  }
  if (m_freeLines.empty())
    m_valid = false;
  else
    linkRing();
}

void BoxDistributor::addFreeLine2d(const Kyb::Line2d& line, Direction_t direction)
{
  auto freeLine = std::make_unique<FreeLine2d>();
  freeLine->setLine(line);
  freeLine->setDirection(direction);
  m_freeLines.push_back(std::move(freeLine));
  linkRing();
}

BoxDistributor::TextBox* BoxDistributor::newBox()
{
  m_boxes.push_back(std::make_unique<TextBox>());
  TextBox* box = m_boxes.back().get();
  box->setMinEdgeFree(m_edgeFree);
  box->setMinBoxDist(m_boxDistance);
  return box;
}

BaVec2d<double> BoxDistributor::clampIntoArea(BaVec2d<double> point) const
{
  if (point.x < 0.0 || point.x > m_width)
    point.x = m_width / 2.0;
  if (point.y < 0.0 || point.y > m_height)
    point.y = m_height / 2.0;
  return point;
}

void BoxDistributor::addTextBox(LabelBase* label)
{
  addTextBox(label, label->getConnectorPoint());
}

void BoxDistributor::addTextBox(Element* label, const BaVec2d<double>& connectorPoint)
{
  if (!m_valid)
    return;
  const BaVec2d<double> anchor =
      isNearlyInvalidPoint(connectorPoint) ? BaVec2d<double>(0.0, 0.0) : clampIntoArea(connectorPoint);
  const BaVec2d<double> size = outerSize(label);
  const BaVec2d<double> gap(m_boxDistance, m_boxDistance);
  TextBox* box = newBox();
  box->setPoint(anchor);
  box->setLabel(label);
  box->setSize(size + gap * 2.0);
  box->setOffset(size / 2.0 + gap);
  box->setPos(anchor);
  m_textBoxes.push_back(box);
}

void BoxDistributor::addFixedBox(const Kyb::Rect& rectangle)
{
  if (!m_valid)
    return;
  TextBox* box = newBox();
  box->setSize(rectangle.max - rectangle.min);
  box->setPos(rectangle.min);
  m_fixedBoxes.push_back(box);
}

BoxDistributor::TextBox* BoxDistributor::newElementBox(Element* element)
{
  const BaVec2d<double> size = outerSize(element);
  const BaVec2d<double> gap(m_boxDistance, m_boxDistance);
  TextBox* box = newBox();
  box->setLabel(isLabel(element) ? element : nullptr);
  box->setSize(size + gap * 2.0);
  box->setOffset(size / 2.0 + gap);
  box->setPos(element->getOrigin() - size / 2.0 - gap);
  return box;
}

void BoxDistributor::addFixedBox(Element* element)
{
  if (!m_valid)
    return;
  m_fixedBoxes.push_back(newElementBox(element));
}

void BoxDistributor::addFixedTextBox(LabelBase* label)
{
  addFixedTextBox(label, label->getConnectorPoint());
}

void BoxDistributor::addFixedTextBox(Element* label, const BaVec2d<double>& anchor)
{
  if (!m_valid)
    return;
  TextBox* box = newElementBox(label);
  box->setPoint(isNearlyInvalidPoint(anchor) ? BaVec2d<double>(0.0, 0.0) : anchor);
  m_fixedAnchors.push_back(box->getPoint());
  m_fixedBoxes.push_back(box);
}

BaVec2d<double> BoxDistributor::calcFocalPoint() const
{
  BaVec2d<double> sum(0.0, 0.0);
  std::size_t count = 0;
  if (!m_valid)
    return sum;
  for (const TextBox* box : m_textBoxes)
  {
    sum += box->getPoint();
    ++count;
  }
  for (const BaVec2d<double>& anchor : m_fixedAnchors)
  {
    sum += anchor;
    ++count;
  }
  return count > 0 ? sum / double(count) : sum;
}

bool BoxDistributor::hasRoomForPlacement() const
{
  return m_valid && 2.0 * m_edgeFree <= m_width && 2.0 * m_edgeFree <= m_height;
}

void BoxDistributor::findFreeLine2d(const Kyb::Line2d& ray, TextBox& box, FreeLine2d** chosen) const
{
  const double halfWidth = box.getSizeX() / 2.0;
  const double halfHeight = box.getSizeY() / 2.0;
  *chosen = nullptr;
  bool haveHit = false;
  double bestHit = 0.0;
  bool haveMiss = false;
  double bestMiss = 0.0;
  BaVec2d<double> missPosition;
  FreeLine2d* missLine = nullptr;
  for (const auto& line : m_freeLines)
  {
    double squared = 0.0;
    BaVec2d<double> position;
    if (line->intersects(ray, &squared, &position, halfWidth, halfHeight))
    {
      if (isBetter(squared, haveHit, bestHit))
      {
        haveHit = true;
        bestHit = squared;
        box.setPos(position);
        *chosen = line.get();
      }
    }
    else if (squared > 0.0 && isBetter(squared, haveMiss, bestMiss))
    {
      haveMiss = true;
      bestMiss = squared;
      missPosition = position;
      missLine = line.get();
    }
  }
  if (!haveHit && haveMiss)
  {
    box.setPos(missPosition);
    *chosen = missLine;
  }
  else if (!haveHit)
  {
    findClosestFreeLine2d(box, chosen);
    return;
  }
  if (*chosen != nullptr)
    (*chosen)->correctBoxPosition(box);
}

void BoxDistributor::findClosestFreeLine2d(TextBox& box, FreeLine2d** chosen) const
{
  *chosen = nullptr;
  bool haveBest = false;
  double best = 0.0;
  for (const auto& line : m_freeLines)
  {
    double squared = 0.0;
    BaVec2d<double> point;
    line->closestPoint(box.getPoint(), &squared, &point);
    if (isBetter(squared, haveBest, best))
    {
      haveBest = true;
      best = squared;
      box.setPos(point - BaVec2d<double>(box.getSizeX(), box.getSizeY()) / 2.0);
      *chosen = line.get();
    }
  }
  if (*chosen != nullptr)
    (*chosen)->correctBoxPosition(box);
}

void BoxDistributor::distribute(const Kyb::StageIdentifier& stage)
{
  if (hasRoomForPlacement())
    distribute(stage, calcFocalPoint());
}

BoxDistributor::FreeLine2d* BoxDistributor::chooseLine(TextBox& box, const BaVec2d<double>& focalPoint) const
{
  FreeLine2d* line = nullptr;
  const BaVec2d<double> ray = box.getPoint() - focalPoint;
  if (ray.lengthSquared() < 1e-12)
    findClosestFreeLine2d(box, &line);
  else
    findFreeLine2d(Kyb::Line2d(focalPoint, ray), box, &line);
  return line;
}

void BoxDistributor::distribute(const Kyb::StageIdentifier& stage, BaVec2d<double> focalPoint)
{
  if (!m_valid || m_freeLines.empty())
    return;
  focalPoint = clampIntoArea(focalPoint);
  const BaVec2d<double> centre(m_width / 2.0, m_height / 2.0);
  for (BoxList* list : {&m_textBoxes, &m_fixedBoxes})
  {
    for (TextBox* box : *list)
    {
      box->key = squaredDistance(box->getPoint(), centre);
      box->areaKey = box->getSizeX() * box->getSizeY();
    }
  }
  std::stable_sort(m_textBoxes.begin(), m_textBoxes.end(),
                   [](const TextBox* a, const TextBox* b) { return TextBox()(*a, *b) != 0; });
  const int lines = static_cast<int>(m_freeLines.size());
  // Boxes are taken from the end: the farthest from the centre, the larger first.
  if (m_textBoxes.size() == 1 && m_fixedAnchors.empty())
  {
    TextBox* box = m_textBoxes.back();
    FreeLine2d* line = nullptr;
    findClosestFreeLine2d(*box, &line);
    if (line != nullptr)
      line->findPlace(m_fixedBoxes, *box, lines);
    m_textBoxes.pop_back();
    m_fixedBoxes.push_back(box);
    updateLabels(stage);
    return;
  }
  const BoxList textBoxesBefore = m_textBoxes;
  const BoxList fixedBoxesBefore = m_fixedBoxes;
  int badPlaces = 0;
  bool badPlaceSeen = false;
  bool fallback = false;
  while (!m_textBoxes.empty())
  {
    TextBox* box = m_textBoxes.back();
    const FreeLine2d* line = chooseLine(*box, focalPoint);
    const Place_t place = line != nullptr ? line->findPlace(m_fixedBoxes, *box, lines) : PLACE_NONE;
    if (place != PLACE_OK)
    {
      if (badPlaceSeen)
        ++badPlaces;
      badPlaceSeen = true;
      if (badPlaces > MAX_BAD_PLACES)
      {
        fallback = true;
        break;
      }
    }
    m_textBoxes.pop_back();
    m_fixedBoxes.push_back(box);
  }
  if (fallback)
  {
    // Crowded: every box avoids only what was fixed before the run.
    for (TextBox* box : textBoxesBefore)
    {
      FreeLine2d* line = nullptr;
      findFreeLine2d(Kyb::Line2d(focalPoint, box->getPoint() - focalPoint), *box, &line);
      if (line != nullptr)
        line->findPlace(fixedBoxesBefore, *box, lines);
    }
  }
  updateLabels(stage);
}

namespace
{
struct Candidate
{
  BaVec2d<double> corner;
  BoxDistributor::Direction_t push;
};
} // namespace

void BoxDistributor::placeAtElement(const Kyb::StageIdentifier& stage)
{
  if (!hasRoomForPlacement())
    return;
  const BaVec2d<double> focalPoint = calcFocalPoint();
  const BoxList insertionOrder = m_textBoxes;
  for (TextBox* box : m_textBoxes)
  {
    box->key = squaredDistance(box->getPoint(), focalPoint);
    box->areaKey = -(box->getSizeX() * box->getSizeY());
  }
  std::stable_sort(m_textBoxes.begin(), m_textBoxes.end(),
                   [](const TextBox* a, const TextBox* b) { return TextBox()(*a, *b) != 0; });
  // No box may cover an anchor.
  BoxList anchored;
  for (const BoxList* list : {&m_fixedBoxes, &m_textBoxes})
  {
    for (TextBox* box : *list)
    {
      if (box->isPointValid())
        anchored.push_back(box);
    }
  }
  for (const TextBox* box : anchored)
  {
    TextBox* square = newBox();
    square->setMinEdgeFree(0.1);
    square->setMinBoxDist(0.1);
    square->setSize({2 * ANCHOR_SQUARE_HALF_SIDE, 2 * ANCHOR_SQUARE_HALF_SIDE});
    square->setPos(box->getPoint() - BaVec2d<double>(ANCHOR_SQUARE_HALF_SIDE, ANCHOR_SQUARE_HALF_SIDE));
    m_fixedBoxes.push_back(square);
  }
  while (!m_textBoxes.empty())
  {
    TextBox* box = m_textBoxes.back();
    evaluateCandidates(*box, insertionOrder);
    m_textBoxes.pop_back();
    m_fixedBoxes.push_back(box);
  }
  updateLabels(stage);
}

void BoxDistributor::evaluateCandidates(TextBox& box, const BoxList& insertionOrder) const
{
  const BaVec2d<double> anchor = box.getPoint();
  const double ax = anchor.x;
  const double ay = anchor.y;
  const double bw = box.getSizeX();
  const double bh = box.getSizeY();
  const BaVec2d<double> gap = getElementDistance();
  // The two nearest other anchors tell whether the neighbours lie beside or above and below.
  const TextBox* first = insertionOrder.front();
  if (first == &box && insertionOrder.size() >= 2)
    first = insertionOrder[1];
  const TextBox* nearest = first;
  const TextBox* second = first;
  for (const TextBox* other : insertionOrder)
  {
    if (other != &box && squaredDistance(other->getPoint(), anchor) < squaredDistance(nearest->getPoint(), anchor))
    {
      second = nearest;
      nearest = other;
    }
  }
  const bool sideways = std::fabs(nearest->getPoint().y + second->getPoint().y - 2 * ay) <
                        std::fabs(nearest->getPoint().x + second->getPoint().x - 2 * ax);
  const BaVec2d<double> upperLeft(ax - bw - gap.x, ay - bh - gap.y);
  const BaVec2d<double> left(ax - bw - gap.x, ay - bh / 2);
  const BaVec2d<double> lowerLeft(ax - bw - gap.x, ay + gap.y);
  const BaVec2d<double> upperRight(ax + gap.x, ay - bh - gap.y);
  const BaVec2d<double> right(ax + gap.x, ay - bh / 2);
  const BaVec2d<double> lowerRight(ax + gap.x, ay + gap.y);
  const BaVec2d<double> above(ax - bw / 2, ay - bh - gap.y);
  const BaVec2d<double> below(ax - bw / 2, ay + gap.y);
  const std::vector<Candidate> candidates =
      sideways ? std::vector<Candidate>{{upperLeft, MINUS_Y}, {above, MINUS_Y}, {upperRight, MINUS_Y},
                                        {lowerLeft, PLUS_Y},  {below, PLUS_Y},  {lowerRight, PLUS_Y},
                                        {left, MINUS_X},      {right, PLUS_X}}
               : std::vector<Candidate>{{upperLeft, MINUS_X}, {left, MINUS_X}, {lowerLeft, MINUS_X},
                                        {upperRight, PLUS_X}, {right, PLUS_X}, {lowerRight, PLUS_X},
                                        {above, MINUS_Y},     {below, PLUS_Y}};
  double bestScore = DBL_MAX;
  BaVec2d<double> bestCorner = upperLeft;
  for (std::size_t i = 0; i < candidates.size(); ++i)
  {
    box.setPos(candidates[i].corner);
    double score = 0.0;
    bool pushed = false;
    bool rejected = false;
    for (std::size_t k = 0; k < m_fixedBoxes.size() && !rejected;)
    {
      const Box& obstacle = m_fixedBoxes[k]->getBoundingBox();
      if (!box.getBoundingBox().overlaps(obstacle))
      {
        ++k;
        continue;
      }
      if (pushed)
      {
        rejected = true;
        break;
      }
      pushed = true;
      BaVec2d<double> corner = box.getPos();
      switch (candidates[i].push)
      {
      case MINUS_X:
        corner.x = obstacle.corner.x - bw - 0.1;
        break;
      case PLUS_X:
        corner.x = obstacle.corner.x + obstacle.size.x + 0.1;
        break;
      case MINUS_Y:
        corner.y = obstacle.corner.y - bh - 0.1;
        break;
      case PLUS_Y:
        corner.y = obstacle.corner.y + obstacle.size.y + 0.1;
        break;
      }
      box.setPos(corner);
      score += (box.getCenter() - anchor).length() * double(i + 5);
      k = 0;
    }
    const BaVec2d<double> corner = box.getPos();
    if (!rejected && (corner.x < 0.0 || corner.y < 0.0 || corner.x + bw > m_width || corner.y + bh > m_height))
      rejected = true;
    if (!rejected && score < bestScore)
    {
      bestScore = score;
      bestCorner = corner;
    }
  }
  box.setPos(bestCorner);
}

void BoxDistributor::updateLabels(const Kyb::StageIdentifier& stage) const
{
  for (const BoxList* list : {&m_textBoxes, &m_fixedBoxes})
  {
    for (const TextBox* box : *list)
    {
      if (box->getLabel() != nullptr)
        box->getLabel()->update(stage, m_tokenInterface, nullptr);
    }
  }
}

} // namespace Kyb::Fig2
