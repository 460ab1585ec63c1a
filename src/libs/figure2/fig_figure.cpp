#include "fig_figure.h"

#include "MathStream.h"
#include "fig_chart.h"
#include "fig_chart_interface.h"
#include "fig_connector.h"
#include "fig_image.h"
#include "fig_image_interface.h"
#include "fig_import_hook.h"
#include "fig_label.h"
#include "fig_painter.h"
#include "fig_stream_support.h"
#include "fig_token_interface.h"
#include "io_istream.h"
#include "io_ostream.h"
#include "kyb_error.h"
#include "kyb_script_object_kinds.h"
#include "kyb_translator.h"

#include <algorithm>
#include <climits>
#include <map>
#include <memory>
#include <new>
#include <set>

namespace Kyb::Fig2
{
namespace
{
constexpr std::uint32_t FIGURE_BLOCK_VERSION = 5;

void collectConnectedElements(Element* start, std::set<Element*>* set)
{
  std::vector<Element*> pending{start};
  while (!pending.empty())
  {
    Element* element = pending.back();
    pending.pop_back();
    if (!element || !set->insert(element).second)
      continue;
    for (auto it = element->getConnectorBegin(); it != element->getConnectorEnd(); ++it)
      pending.push_back((*it)->getSource() == element ? (*it)->getTarget() : (*it)->getSource());
  }
}
} // namespace

const char* const Figure::FILE_TYPE_ID = "Figure";
const char* const Figure::FILE_EXTENSION = ".fig";

// ---- Invalidator -----------------------------------------------------------------

Invalidator::~Invalidator() = default;

void Invalidator::figureDeleted(const Figure*) {}

void Invalidator::invalidateArea(const Kyb::Polygon2d& area)
{
  for (const auto& point : area.getPoints())
    m_area.addPoint(point);
}

// ---- construction ------------------------------------------------------------------

Figure::Figure(const FigureTokenInterface* tokens) : m_tokens(tokens)
{
  createScriptObjects();
  adoptRoot(new Group);
}

Figure::Figure(const Figure& other)
    : Kyb::TObject(other),
      m_tokens(other.m_tokens),
      m_chartInterface(other.m_chartInterface),
      m_imageInterface(other.m_imageInterface),
      m_size(other.m_size),
      m_background(other.m_background),
      m_invalid(other.m_invalid)
{
  createScriptObjects();
  adoptRoot(other.m_root->clone());
  if (m_chartInterface != nullptr)
    m_chartInterface->registerFigureForUpdate(this);
  if (m_imageInterface != nullptr)
    m_imageInterface->registerFigureForUpdate(this);
}

Figure::~Figure()
{
  setChartInterface(nullptr);
  setImageInterface(nullptr);
  const std::vector<Invalidator*> invalidators = m_invalidators;
  for (Invalidator* invalidator : invalidators)
    invalidator->figureDeleted(this);
  delete m_root;
  delete m_elementsScriptObject;
}

void Figure::setChartInterface(ChartInterface* chartInterface)
{
  for (auto element = getElementBegin(); element != getElementEnd(); ++element)
  {
    if ((*element)->getType() == Element::GENERIC_CHART)
      static_cast<GenericChart*>(*element)->unregisterToken();
  }
  if (m_chartInterface != nullptr)
    m_chartInterface->unregisterFigureForUpdate(this);
  m_chartInterface = chartInterface;
  if (m_chartInterface != nullptr)
    m_chartInterface->registerFigureForUpdate(this);
}

void Figure::setImageInterface(ImageInterface* imageInterface)
{
  if (m_imageInterface != nullptr)
    m_imageInterface->unregisterFigureForUpdate(this);
  m_imageInterface = imageInterface;
  if (m_imageInterface != nullptr)
    m_imageInterface->registerFigureForUpdate(this);
}

void Figure::createScriptObjects()
{
  auto* own = new Kyb::NoTokenScriptObject;
  own->setTObject(this);
  setScriptObject(own);
  m_elementsScriptObject = new Kyb::NoTokenScriptObject;
  m_elementsScriptObject->setCategory(Kyb::ScriptObject::Category_t(21));
  m_elementsScriptObject->setParent(own);
}

void Figure::adoptRoot(Group* root)
{
  m_root = root;
  m_root->setFigure(this);
  m_root->getScriptObject()->setParent(nullptr);
  for (auto it = m_root->getElementBegin(); it != m_root->getElementEnd(); ++it)
    it->setFigure(this);
}

void Figure::setRoot(Group* root)
{
  delete m_root;
  m_selection.clear();
  adoptRoot(root);
}

Kyb::ScriptObject* Figure::getElementsScriptObject() const
{
  return m_elementsScriptObject;
}

unsigned int Figure::getEstimatedObjectSize() const
{
  const std::uint64_t size = std::uint64_t(m_root->getEstimatedObjectSize()) + sizeof(Figure);
  return unsigned(std::min<std::uint64_t>(size, UINT_MAX));
}

// ---- selection ----------------------------------------------------------------------

Element* Figure::topLevelAncestor(Element* element) const
{
  while (element->getParent() && element->getParent() != m_root)
    element = element->getParent();
  return element;
}

bool Figure::countsAsSelected(const Element* element) const
{
  if (element->getType() != Element::GROUP)
    return element->isSelected() && element->getVisible();
  if (element->isSelected())
    return true;
  const auto* group = static_cast<const Group*>(element);
  for (auto it = group->getElementBegin(); it != group->getElementEnd(); ++it)
    if (it->getType() != Element::GROUP && it->isSelected() && it->getVisible())
      return true;
  return false;
}

void Figure::selectElement(Element* element, bool select)
{
  if (!select)
    element->setSelected(false);
  Element* top = topLevelAncestor(element);
  if (top->getVisible() && top->isSelected() != select)
    top->setSelected(select);
}

void Figure::clearSelection()
{
  for (auto it = m_root->getElementBegin(); it != m_root->getElementEnd(); ++it)
    if (it->isSelected())
      it->setSelected(false);
}

void Figure::updateElementSelection(Element* element)
{
  if (element == m_root)
    return;
  Element* top = topLevelAncestor(element);
  const auto found = std::find(m_selection.begin(), m_selection.end(), top);
  const bool selected = countsAsSelected(top);
  if (selected && found == m_selection.end())
    m_selection.push_back(top);
  else if (!selected && found != m_selection.end())
    m_selection.erase(found);
}

// ---- queries ----------------------------------------------------------------------

Element* Figure::getElementAt(const Kyb::BaVec2d<double>& point) const
{
  Element* hit = nullptr;
  for (auto it = m_root->getElementBegin(); it != m_root->getElementEnd(); ++it)
  {
    if (!it->getVisible() || !it->isPointIn(point))
      continue;
    // A label that is only drawn with a visible connector cannot be hit without one.
    if (const auto* label = dynamic_cast<const LabelBase*>(*it); label && !label->getDrawUnconnected() &&
                                                                 it->getConnectorBegin() == it->getConnectorEnd() &&
                                                                 !label->isConnectorVisible(m_tokens))
      continue;
    if (it->getType() == Element::IMAGE_LABEL && !static_cast<const ImageLabel*>(*it)->isLabelDrawn(m_tokens))
      continue;
    hit = *it;
  }
  return hit ? topLevelAncestor(hit) : nullptr;
}

void Figure::computeRenderingOrder(std::vector<const Element*>* order) const
{
  order->clear();
  for (auto it = m_root->getElementBegin(); it != m_root->getElementEnd(); ++it)
  {
    if (!it->getVisible())
      continue;
    const std::uint32_t type = it->getType();
    if (type >= Element::TYPE_COUNT)
      KYB_PROG_ERROR("type does not belong to a figure element");
    if (type == Element::IMAGE_LABEL)
      continue;
    order->push_back(*it);
    if (type != Element::IMAGE && type != Element::SNAPSHOT_FRAME)
      continue;
    const auto* image = dynamic_cast<const ImageBase*>(*it);
    if (!image)
      KYB_PROG_ERROR("Image element cast failed");
    std::vector<ImageLabel*> labels;
    image->collectImageLabels(&labels);
    std::stable_sort(labels.begin(), labels.end(), [](const ImageLabel* a, const ImageLabel* b) {
      return a->getDrawingPriority() > b->getDrawingPriority();
    });
    order->insert(order->end(), labels.begin(), labels.end());
  }
}

bool Figure::isTokenUsed(const QString& token) const
{
  for (auto it = m_root->getElementBegin(); it != m_root->getElementEnd(); ++it)
    if (it->isTokenUsed(token))
      return true;
  return false;
}

bool Figure::isInBounds(const Kyb::Polygon2d& polygon) const
{
  const double mx = 0.001 * m_size.x;
  const double my = 0.001 * m_size.y;
  Kyb::Polygon2d page(true);
  page.addPoint({mx, my});
  page.addPoint({m_size.x - mx, my});
  page.addPoint({m_size.x - mx, m_size.y - my});
  page.addPoint({mx, m_size.y - my});
  return polygon.overlap(page);
}

bool Figure::isInBounds(const Element* element) const
{
  return isInBounds(element->computeCoveredPolygon(false));
}

QString Figure::toString() const
{
  return Tools::printElement(m_root, 0);
}

// ---- drawing and updating -------------------------------------------------------------

void Figure::drawBackground(Painter& painter) const
{
  if (m_background.getFilled())
    painter.drawRect({0, 0}, m_size, LineStyle::null, m_background, Rotation::null);
}

void Figure::drawConnectorLines(Painter& painter) const
{
  for (auto it = m_root->getElementBegin(); it != m_root->getElementEnd(); ++it)
    if (const auto* label = dynamic_cast<const LabelBase*>(*it))
      label->drawConnectorLine(painter);
}

void Figure::draw(Painter& painter) const
{
  drawBackground(painter);
  if (!m_tokens)
    return;
  drawConnectorLines(painter);
  for (auto it = m_root->getElementBegin(); it != m_root->getElementEnd(); ++it)
    for (int pass = 0; !it->draw(m_tokens, painter, pass); ++pass)
    {}
}

bool Figure::update(const Kyb::StageIdentifier& stage, bool forceAll)
{
  if (!m_tokens)
    return false;
  std::set<Element*> recompute;
  for (auto it = m_root->getElementBegin(); it != m_root->getElementEnd(); ++it)
    if (forceAll)
      recompute.insert(*it);
    else if (!it->isValid() || !it->isDataValid(stage, m_tokens))
      collectConnectedElements(*it, &recompute);
  for (Element* element : recompute)
    element->invalidate();

  Kyb::Polygon2d dirty(true);
  bool changed = false;
  // An element outside S was valid with valid data a moment ago and the data
  // cannot change during the update: its update would return false at once,
  // unless it follows the system font, whose change it notices itself.
  const auto mayChange = [&](Element* element) {
    return !element->isValid() || recompute.count(element) || (element->hasFont() && element->getUseSystemFont());
  };
  const auto pass = [&](auto takes) {
    for (auto it = m_root->getElementBegin(); it != m_root->getElementEnd(); ++it)
      if (takes(it->getType()) && mayChange(*it))
        changed = it->update(stage, m_tokens, &dirty) || changed;
  };
  pass([](std::uint32_t type) { return type == Element::IMAGE_LABEL; });
  pass([](std::uint32_t type) { return type == Element::LEGEND; });
  pass([](std::uint32_t type) {
    return type == Element::CHART || type == Element::GENERIC_CHART || type == Element::IMAGE ||
           type == Element::SNAPSHOT_FRAME;
  });
  pass([](std::uint32_t type) {
    return type != Element::CHART && type != Element::GENERIC_CHART && type != Element::LEGEND &&
           type != Element::IMAGE && type != Element::GROUP && type != Element::SNAPSHOT_FRAME;
  });
  for (Element* element : recompute)
    for (Group* parent = element->getParent(); parent; parent = parent->getParent())
      parent->invalidate();
  pass([](std::uint32_t type) { return type == Element::GROUP; });

  if (m_invalid)
  {
    dirty.clear();
    dirty.addPoint({0, 0});
    dirty.addPoint({m_size.x, 0});
    dirty.addPoint(m_size);
    dirty.addPoint({0, m_size.y});
    m_invalid = false;
    changed = true;
  }
  if (dirty.getNumberOfPoints() > 0)
  {
    for (Invalidator* invalidator : m_invalidators)
      invalidator->invalidateArea(dirty);
  }
  else if (changed)
    KYB_PROG_ERROR("Modified, but no polygon");
  return changed;
}

void Figure::registerInvalidator(Invalidator* invalidator)
{
  if (std::find(m_invalidators.begin(), m_invalidators.end(), invalidator) != m_invalidators.end())
    KYB_PROG_ERROR("Invalidator already registered");
  m_invalidators.push_back(invalidator);
}

void Figure::unregisterInvalidator(Invalidator* invalidator)
{
  const auto found = std::find(m_invalidators.begin(), m_invalidators.end(), invalidator);
  if (found != m_invalidators.end())
    m_invalidators.erase(found);
}

bool Figure::removeEmptyGroups()
{
  bool removed = false;
  for (;;)
  {
    Group* empty = nullptr;
    for (auto it = m_root->getElementBegin(); it != m_root->getElementEnd() && !empty; ++it)
      if (it->getType() == Element::GROUP && it->getParent() && !static_cast<Group*>(*it)->hasChildren())
        empty = static_cast<Group*>(*it);
    if (!empty)
      return removed;
    delete empty->getParent()->removeChild(empty);
    removed = true;
  }
}

void Figure::elementsLoaded() {}

// ---- file ----------------------------------------------------------------------------

void Figure::save(Kyb::IO::OutStream& stream, int arg1, int arg2) const
{
  stream.beginBlock(16, FIGURE_BLOCK_VERSION);
  Kyb::IO::writeVec2d(stream, m_size);
  stream.endBlock();
  m_background.save(stream);
  m_root->save(stream, arg1, arg2);
}

void Figure::resolveConnectors(Group* root) const
{
  std::map<int, Element*> byId;
  for (auto it = root->getElementBegin(); it != root->getElementEnd(); ++it)
    byId[it->getId()] = *it;
  byId[root->getId()] = root;
  const auto dangling = [] {
    throw Kyb::IO::StreamException(Kyb::translate("Figure_err", "dangling connector, report corrupted"));
  };
  std::vector<Element*> elements{root};
  for (auto it = root->getElementBegin(); it != root->getElementEnd(); ++it)
    elements.push_back(*it);
  for (Element* element : elements)
  {
    const std::vector<Connector*> connectors(element->getConnectorBegin(), element->getConnectorEnd());
    for (Connector* connector : connectors)
    {
      if (connector->getSource() != element)
        continue;
      const auto found = byId.find(connector->getTargetElementId());
      // A link to its own source or to an element the source cannot connect
      // to would end the process later: the file is refused instead.
      if (found == byId.end() || found->second == element ||
          !element->canConnectTo(found->second, connector->getTargetId()))
        dangling();
      connector->setTarget(found->second);
      found->second->addConnector(connector);
    }
  }
}

void Figure::load(Kyb::IO::InStream& stream, int arg1, int arg2)
{
  Kyb::BaVec2d<double> size;
  stream.openBlock();
  const std::uint32_t version = stream.getBlockVersion();
  if (version > FIGURE_BLOCK_VERSION)
    StreamSupport::throwWrongBlockVersion();
  Kyb::IO::readVec2d(stream, &size);
  if (version == 2 || version == 3)
  {
    bool unused = false;
    stream.readBool(&unused);
  }
  if (version == 3 || version == 4)
  {
    QString unused;
    stream.readString(&unused);
  }
  stream.closeBlock();
  FillStyle background;
  background.load(stream);

  // The tree is read aside and replaces the current one only when complete.
  auto root = std::make_unique<Group>();
  root->setFigure(this);
  root->load(stream, arg1, arg2);
  resolveConnectors(root.get());

  m_size = size;
  m_background = background;
  setRoot(root.release());
  elementsLoaded();
  m_root->updateId();
  for (auto it = m_root->getElementBegin(); it != m_root->getElementEnd(); ++it)
  {
    it->updateId();
    it->setFigure(this);
  }
  ImportHook::callConvertFigure(this);
}

bool Figure::canOpenFile(const std::vector<char>& firstBytes)
{
  return Kyb::IO::Stream::isOfFileType(firstBytes, QString::fromLatin1(FILE_TYPE_ID));
}

bool Figure::saveFigure(const QString& fileName, const Figure* figure, Kyb::ErrorLog& log)
{
  try
  {
    Kyb::IO::OutStream stream(fileName, QString::fromLatin1(FILE_TYPE_ID), 1);
    if (!stream.isInit())
    {
      log << Kyb::translate("Figure_err", "stream initialisation failed") << Kyb::END_LOG;
      return false;
    }
    figure->save(stream, -1, -1);
    stream.close();
    return true;
  }
  catch (const Kyb::IO::StreamException& error)
  {
    log << error.getText() << Kyb::END_LOG;
  }
  catch (const std::bad_alloc&)
  {
    log << Kyb::translate("Figure_err", "out of memory") << Kyb::END_LOG;
  }
  return false;
}

Figure* Figure::loadFigure(const QString& fileName, Kyb::ErrorLog& log)
{
  try
  {
    Kyb::IO::InStream stream(fileName);
    if (!stream.isInit())
    {
      log << Kyb::translate("Figure_err", "stream initialisation failed") << Kyb::END_LOG;
      return nullptr;
    }
    auto figure = std::make_unique<Figure>();
    figure->load(stream, -1, -1);
    return figure.release();
  }
  catch (const Kyb::IO::StreamException& error)
  {
    log << error.getText() << Kyb::END_LOG;
  }
  catch (const std::bad_alloc&)
  {
    log << Kyb::translate("Figure_err", "out of memory") << Kyb::END_LOG;
  }
  return nullptr;
}

} // namespace Kyb::Fig2
