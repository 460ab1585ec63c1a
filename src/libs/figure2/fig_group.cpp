#include "fig_group.h"

#include "fig_connector.h"
#include "fig_figure.h"
#include "fig_image_label.h"
#include "fig_stream_support.h"
#include "io_istream.h"
#include "io_ostream.h"
#include "kyb_parse_parameter.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <memory>

namespace Kyb::Fig2
{
namespace
{
const ElementRegistration groupRegistration(Element::GROUP, []() -> Element* { return new Group; });

// Nesting depth of the group being read on this thread.
thread_local int loadDepth = 0;

struct DepthGuard
{
  DepthGuard() { ++loadDepth; }
  ~DepthGuard() { --loadDepth; }
};

Kyb::Polygon2d hullOf(const Kyb::Polygon2d& points)
{
  return points.getNumberOfPoints() >= 4 ? points.getConvexHull() : points;
}

void appendPoints(Kyb::Polygon2d* to, const Kyb::Polygon2d& from)
{
  for (const auto& point : from.getPoints())
    to->addPoint(point);
}

void setFigureOfSubtree(Element* element, Figure* figure)
{
  element->setFigure(figure);
  if (element->getType() == Element::GROUP)
  {
    auto* group = static_cast<Group*>(element);
    for (auto it = group->getElementBegin(); it != group->getElementEnd(); ++it)
      it->setFigure(figure);
  }
}
} // namespace

Group::Group() : Element(GROUP) {}

Group::Group(const Group& other) : Element(other)
{
  for (const Element* child : other.m_children)
  {
    Element* copied = child->copy();
    copied->setParent(this);
    m_children.push_back(copied);
  }
  // The master sits at the same depth-first position in the copy.
  if (const Element* master = other.getMasterElement())
  {
    auto source = other.getElementBegin();
    auto target = getElementBegin();
    for (; source != other.getElementEnd(); ++source, ++target)
      if (*source == master)
      {
        m_master = *target;
        break;
      }
  }
  for (auto it = getElementBegin(); it != getElementEnd(); ++it)
    it->setFigure(getFigure());
}

Group::~Group()
{
  releaseChildren();
}

void Group::releaseChildren()
{
  for (Element* child : m_children)
  {
    if (child->isExternallyManaged())
      child->setParent(nullptr);
    else
      delete child;
  }
  m_children.clear();
  m_master = nullptr;
}

void Group::requireChildren(const char* message) const
{
  if (m_children.empty())
    KYB_PROG_ERROR(message);
}

void Group::adoptChild(Element* element)
{
  element->setParent(this);
  setFigureOfSubtree(element, getFigure());
}

void Group::addChild(Element* element, Element* predecessor)
{
  if (childExists(element))
    KYB_PROG_ERROR("Element already inserted");
  auto position = m_children.end();
  if (predecessor)
  {
    position = std::find(m_children.begin(), m_children.end(), predecessor);
    if (position == m_children.end())
      KYB_PROG_ERROR("Predecessor element not found");
    ++position;
  }
  m_children.insert(position, element);
  if (!m_master)
    m_master = element;
  adoptChild(element);
  if (getFigure())
    getFigure()->updateElementSelection(this);
}

Element* Group::removeChild(Element* element)
{
  const auto found = std::find(m_children.begin(), m_children.end(), element);
  if (found == m_children.end())
    KYB_PROG_ERROR("Element is not a child element");
  element->setSelected(false);
  element->setParent(nullptr);
  element->setFigure(nullptr);
  m_children.erase(found);
  if (m_master == element)
    m_master = m_children.empty() ? nullptr : m_children.front();
  return element;
}

void Group::replaceChild(Element* oldChild, Element* newChild)
{
  const auto found = std::find(m_children.begin(), m_children.end(), oldChild);
  if (found == m_children.end())
    KYB_PROG_ERROR("Element is not a child element");
  struct Link
  {
    Element* other;
    QString ownId;
    QString otherId;
  };
  std::vector<Link> links;
  for (auto it = oldChild->getConnectorBegin(); it != oldChild->getConnectorEnd(); ++it)
  {
    const Connector* connector = *it;
    if (connector->getSource() == oldChild)
      links.push_back({connector->getTarget(), connector->getSourceId(), connector->getTargetId()});
    else
      links.push_back({connector->getSource(), connector->getTargetId(), connector->getSourceId()});
  }
  *found = newChild;
  adoptChild(newChild);
  if (m_master == oldChild)
    m_master = newChild;
  oldChild->setSelected(false);
  oldChild->setParent(nullptr);
  oldChild->setFigure(nullptr);
  delete oldChild;
  for (const Link& link : links)
  {
    if (!link.other)
      continue;
    if (!link.ownId.isEmpty())
    {
      if (link.other->canConnectTo(newChild, link.ownId))
        link.other->connect(newChild, link.ownId);
    }
    else if (!link.otherId.isEmpty())
    {
      if (newChild->canConnectTo(link.other, link.otherId))
        newChild->connect(link.other, link.otherId);
    }
    else if (link.other->canConnectTo(newChild, QString()))
      link.other->connect(newChild, QString());
  }
}

bool Group::childExists(const Element* element) const
{
  return std::find(m_children.begin(), m_children.end(), element) != m_children.end();
}

std::size_t Group::findChildIndex(const Element* element) const
{
  const auto found = std::find(m_children.begin(), m_children.end(), element);
  if (found == m_children.end())
    KYB_PROG_ERROR("Child element not found");
  return std::size_t(found - m_children.begin());
}

bool Group::canLayerUp(const Element* child) const
{
  requireChildren("Empty group");
  return findChildIndex(child) + 1 < m_children.size();
}

bool Group::canLayerDown(const Element* child) const
{
  requireChildren("Empty group");
  return findChildIndex(child) > 0;
}

void Group::layerUp(Element* child)
{
  if (!canLayerUp(child))
    KYB_PROG_ERROR("Element layer can't be changed");
  const std::size_t index = findChildIndex(child);
  std::swap(m_children[index], m_children[index + 1]);
}

void Group::layerDown(Element* child)
{
  if (!canLayerDown(child))
    KYB_PROG_ERROR("Element layer can't be changed");
  const std::size_t index = findChildIndex(child);
  std::swap(m_children[index], m_children[index - 1]);
}

void Group::layerTop(Element* child)
{
  if (!canLayerUp(child))
    KYB_PROG_ERROR("Element layer can't be changed");
  while (canLayerUp(child))
    layerUp(child);
}

void Group::layerBottom(Element* child)
{
  if (!canLayerDown(child))
    KYB_PROG_ERROR("Element layer can't be changed");
  while (canLayerDown(child))
    layerDown(child);
}

Element* Group::getMasterElement() const
{
  Element* master = m_master;
  while (master && master->getType() == GROUP)
  {
    Element* inner = static_cast<Group*>(master)->m_master;
    if (!inner)
      break;
    master = inner;
  }
  return master;
}

void Group::setMasterElement(Element* element)
{
  m_master = element;
  invalidate();
}

Group* Group::clone(std::map<const Element*, const Element*>* copies) const
{
  auto* result = new Group(*this);
  std::map<const Element*, Element*> copyOf;
  auto target = result->getElementBegin();
  for (auto source = getElementBegin(); source != getElementEnd(); ++source, ++target)
    copyOf[*source] = *target;
  for (const auto& [source, copied] : copyOf)
    for (auto it = source->getConnectorBegin(); it != source->getConnectorEnd(); ++it)
    {
      const Connector* connector = *it;
      if (connector->getSource() != source)
        continue;
      const auto targetCopy = copyOf.find(connector->getTarget());
      if (targetCopy != copyOf.end())
        copied->connect(targetCopy->second, connector->getTargetId());
    }
  if (copies)
    for (const auto& [source, copied] : copyOf)
      (*copies)[copied] = source;
  return result;
}

unsigned int Group::getEstimatedObjectSize() const
{
  std::uint64_t size = sizeof(Group) + m_children.capacity() * sizeof(Element*);
  for (const Element* child : m_children)
    size += child->getEstimatedObjectSize();
  return unsigned(std::min<std::uint64_t>(size, UINT_MAX));
}

bool Group::isDataValid(const Kyb::StageIdentifier& stage, const FigureTokenInterface* tokens) const
{
  for (const Element* child : m_children)
    if (!child->isValid() || !child->isDataValid(stage, tokens))
      return false;
  return true;
}

Kyb::Polygon2d Group::computeCoveredPolygon(bool withBorder) const
{
  Kyb::Polygon2d points(true);
  for (const Element* child : m_children)
    appendPoints(&points, child->computeCoveredPolygon(withBorder));
  return hullOf(points);
}

void Group::computeDynamicData(const Kyb::StageIdentifier&, const FigureTokenInterface*)
{
  m_dragPolygon = computeCoveredPolygon(false);
  m_coveredPolygon = computeCoveredPolygon(true);
  m_updatePolygon = m_coveredPolygon;
}

bool Group::update(const FigureTokenInterface*, Kyb::Polygon2d*)
{
  Kyb::Polygon2d drag(true);
  Kyb::Polygon2d covered(true);
  bool any = false;
  for (auto it = getElementBegin(); it != getElementEnd(); ++it)
  {
    if (it->getType() == GROUP)
      continue;
    any = true;
    appendPoints(&drag, it->getDragPolygon());
    appendPoints(&covered, it->getCoveredPolygon());
  }
  m_dragPolygon = any ? hullOf(drag) : Kyb::Polygon2d(true);
  m_coveredPolygon = any ? hullOf(covered) : Kyb::Polygon2d(true);
  m_updatePolygon = m_coveredPolygon;
  return false;
}

bool Group::isPointIn(const Kyb::BaVec2d<double>& point) const
{
  return std::any_of(m_children.begin(), m_children.end(),
                     [&](const Element* child) { return child->isPointIn(point); });
}

Kyb::BaVec2d<double> Group::getOrigin() const
{
  requireChildren("Group does not have any children");
  return m_master->getOrigin();
}

void Group::setOrigin(const Kyb::BaVec2d<double>& origin)
{
  requireChildren("Empty group");
  const Kyb::BaVec2d<double> delta = origin - m_master->getOrigin();
  for (auto it = getElementBegin(); it != getElementEnd(); ++it)
    if (it->getType() != GROUP)
      it->setOrigin(it->getOrigin() + delta);
  invalidate();
}

Kyb::BaVec2d<double> Group::getAlignmentOrigin() const
{
  requireChildren("Group has no elements");
  return m_master->getAlignmentOrigin();
}

void Group::setAlignmentOrigin(const Kyb::BaVec2d<double>& point)
{
  setOrigin(getOrigin() + point - getAlignmentOrigin());
  invalidate();
}

void Group::createFromParameterString(QString& parameters)
{
  // The type word names the group, not its children: consume it here.
  if (Kyb::Parse::parameterExists(parameters, PARAM_TYPE))
  {
    QString typeOnly = Kyb::Parse::createString(PARAM_TYPE, Kyb::Parse::getString(parameters, PARAM_TYPE));
    Element::createFromParameterString(typeOnly);
  }
  if (Kyb::Parse::parameterExists(parameters, PARAM_ORIGIN))
    setOrigin(Kyb::Parse::getVec2d(parameters, PARAM_ORIGIN));
  if (Kyb::Parse::parameterExists(parameters, PARAM_ANGLE))
    Kyb::Parse::getDouble(parameters, PARAM_ANGLE, -DBL_MAX, DBL_MAX);
  for (Element* child : m_children)
  {
    QString text = parameters;
    child->createFromParameterString(text);
  }
}

bool Group::dragPointMove(unsigned int index, const Kyb::BaVec2d<double>& position)
{
  const auto& drag = m_dragPolygon.getPoints();
  if (index >= drag.size())
    return false;
  const Kyb::BaVec2d<double> r = drag[index];
  double anchorX = r.x;
  double anchorY = r.y;
  for (const auto& p : drag)
  {
    if (std::fabs(p.x - r.x) > std::fabs(anchorX - r.x))
      anchorX = p.x;
    if (std::fabs(p.y - r.y) > std::fabs(anchorY - r.y))
      anchorY = p.y;
  }
  const double width = std::fabs(anchorX - r.x);
  const double height = std::fabs(anchorY - r.y);
  const double dx = position.x - r.x;
  const double dy = position.y - r.y;

  std::vector<std::pair<Element*, QString>> remembered;
  bool moved = true;
  for (auto it = getElementBegin(); it != getElementEnd() && moved; ++it)
  {
    if (it->getType() == GROUP)
      continue;
    remembered.emplace_back(*it, it->getParameterString());
    const Kyb::Polygon2d points = it->getDragPolygon();
    for (unsigned int i = 0; i < points.getNumberOfPoints(); ++i)
    {
      const auto& q = points.getPoint(i);
      const double sx = width > 1e-50 ? std::fabs(q.x - anchorX) * dx / width : 0.0;
      const double sy = height > 1e-50 ? std::fabs(q.y - anchorY) * dy / height : 0.0;
      moved = it->dragPointMove(i, {q.x + sx, q.y + sy}) && moved;
    }
  }
  if (moved)
  {
    const Kyb::Polygon2d outline = computeCoveredPolygon(true);
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
    for (std::size_t i = 0; i < outline.getPoints().size(); ++i)
    {
      const auto& p = outline.getPoints()[i];
      minX = i == 0 ? p.x : std::min(minX, p.x);
      maxX = i == 0 ? p.x : std::max(maxX, p.x);
      minY = i == 0 ? p.y : std::min(minY, p.y);
      maxY = i == 0 ? p.y : std::max(maxY, p.y);
    }
    moved = maxX - minX >= 1 && maxY - minY >= 1;
  }
  if (!moved)
    for (auto& [element, text] : remembered)
      element->createFromParameterString(text);
  return moved;
}

void Group::save(Kyb::IO::OutStream& stream, int arg1, int arg2) const
{
  Element::save(stream, arg1, arg2);
  const std::uint64_t count = m_children.size();
  stream.beginBlock(Kyb::IO::Stream::blockSize(9 + 4 * count), 2);
  stream.writeUInt(std::uint32_t(count));
  for (const Element* child : m_children)
    stream.writeUInt(child->getType());
  stream.writeBool(m_master != nullptr);
  stream.writeInt(m_master ? m_master->getId() : 0);
  stream.endBlock();
  for (const Element* child : m_children)
  {
    if (child->getType() == IMAGE_LABEL)
      ImageLabelCreator::save(stream, static_cast<const ImageLabel*>(child));
    else
      child->save(stream, arg1, arg2);
  }
}

void Group::load(Kyb::IO::InStream& stream, int arg1, int arg2)
{
  const DepthGuard depth;
  Element::load(stream, arg1, arg2);
  releaseChildren();
  std::vector<std::uint32_t> types;
  bool hasMaster = false;
  int masterId = 0;
  StreamSupport::wrapStreamErrors("Figure_Group_err", "cannot load figure group: %1", [&] {
    if (loadDepth > MAX_NESTING)
      throw Kyb::IO::StreamException(Kyb::translate("Figure_Group_err", "nesting too deep"));
    stream.openBlock();
    const std::uint32_t version = stream.getBlockVersion();
    if (version > 2)
      StreamSupport::throwWrongBlockVersion();
    std::uint32_t count = 0;
    stream.readUInt(&count);
    if (std::uint64_t(count) * 4 + 4 > stream.getBlockSize())
      StreamSupport::throwInvalidValue();
    types.resize(count);
    for (std::uint32_t& type : types)
    {
      stream.readUInt(&type);
      if (type >= TYPE_COUNT)
        throw Kyb::IO::StreamException(Kyb::translate("Figure_Group_err", "unknown element type %1").arg(type));
    }
    if (version >= 2)
    {
      stream.readBool(&hasMaster);
      stream.readInt(&masterId);
    }
    stream.closeBlock();
  });
  readChildren(stream, arg1, arg2, types, hasMaster, masterId);
}

void Group::readChildren(Kyb::IO::InStream& stream, int arg1, int arg2, const std::vector<std::uint32_t>& types,
                         bool hasMaster, int masterId)
{
  for (const std::uint32_t type : types)
  {
    std::unique_ptr<Element> child;
    if (type == IMAGE_LABEL)
      child.reset(ImageLabelCreator::load(stream));
    else
    {
      child.reset(Element::create(type));
      if (!child)
        throw Kyb::IO::StreamException(
            Kyb::translate("Figure_Group_err", "cannot load figure group: %1")
                .arg(Kyb::translate("Figure_Group_err", "unknown element type %1").arg(type)));
      child->setParent(this);
      child->setFigure(getFigure());
      child->load(stream, arg1, arg2);
    }
    child->setParent(this);
    setFigureOfSubtree(child.get(), getFigure());
    if (hasMaster && child->getId() == masterId)
      m_master = child.get();
    m_children.push_back(child.release());
  }
  if (!m_master && !m_children.empty())
    m_master = m_children.front();
}

std::istream& Group::loadFromStream(std::istream&)
{
  KYB_PROG_ERROR("not implemented");
}

std::ostream& Group::saveToStream(std::ostream&) const
{
  KYB_PROG_ERROR("not implemented");
}

} // namespace Kyb::Fig2
