#pragma once

#include "BaVec2d.h"
#include "Polygon2d.h"
#include "fig_global.h"
#include "fig_group.h"
#include "fig_style.h"
#include "kyb_tobject.h"
#include "token_identifier.h"

#include <QString>
#include <utility>
#include <vector>

namespace Kyb
{
class ErrorLog;
class NoTokenScriptObject;
class ScriptObject;

namespace Fig2
{
class ChartInterface;
class Figure;
class FigureTokenInterface;
class ImageInterface;
class Painter;

// Receives the page areas of a figure that must be redrawn.
class KYBFIGURE2_EXPORT Invalidator
{
public:
  Invalidator() = default;
  Invalidator(const Invalidator&) = default;
  Invalidator& operator=(const Invalidator&) = default;
  virtual ~Invalidator();

  // Called when the figure this invalidator is registered with is deleted.
  virtual void figureDeleted(const Figure* figure);

  void invalidateArea(const Kyb::Polygon2d& area);
  const Kyb::Polygon2d& getInvalidArea() const { return m_area; }
  void reset() { m_area.clear(); }

private:
  Kyb::Polygon2d m_area{true};
};

// One figure page: the root group with the element tree, the page size and
// background, the data interfaces and the registered invalidators.
class KYBFIGURE2_EXPORT Figure : public Kyb::TObject
{
public:
  static const char* const FILE_TYPE_ID;
  static const char* const FILE_EXTENSION;

  explicit Figure(const FigureTokenInterface* tokens = nullptr);
  Figure(const Figure& other);
  Figure& operator=(const Figure&) = delete;
  ~Figure() override;

  virtual unsigned int getEstimatedObjectSize() const;
  virtual void load(Kyb::IO::InStream& stream, int arg1, int arg2);
  virtual void save(Kyb::IO::OutStream& stream, int arg1, int arg2) const;

  static bool canOpenFile(const std::vector<char>& firstBytes);
  // Writes the figure atomically: a failed save leaves the old file in place.
  static bool saveFigure(const QString& fileName, const Figure* figure, Kyb::ErrorLog& log);
  // A new figure owned by the caller, or null with the reason in the log.
  static Figure* loadFigure(const QString& fileName, Kyb::ErrorLog& log);

  Group* getRoot() const { return m_root; }
  void setRoot(Group* root);
  const Kyb::BaVec2d<double>& getSize() const { return m_size; }
  void setSize(const Kyb::BaVec2d<double>& size) { m_size = size; }
  const FillStyle& getBackground() const { return m_background; }
  void setBackground(const FillStyle& background) { m_background = background; }
  const FigureTokenInterface* getTokenInterface() const { return m_tokens; }
  void setTokenInterface(const FigureTokenInterface* tokens) { m_tokens = tokens; }
  ChartInterface* getChartInterface() const { return m_chartInterface; }
  // Lets the generic charts release their chart tokens with the old interface,
  // then registers the figure with the new one (null for none).
  void setChartInterface(ChartInterface* chartInterface);
  ImageInterface* getImageInterface() const { return m_imageInterface; }
  // Unregisters the figure from the old interface and registers it with the new one (null for none).
  void setImageInterface(ImageInterface* imageInterface);
  Kyb::ScriptObject* getElementsScriptObject() const;
  Group::ElementIterator getElementBegin() { return m_root->getElementBegin(); }
  Group::ElementIterator getElementEnd() { return m_root->getElementEnd(); }
  Group::ElementConstIterator getElementBegin() const { return std::as_const(*m_root).getElementBegin(); }
  Group::ElementConstIterator getElementEnd() const { return std::as_const(*m_root).getElementEnd(); }

  void invalidate() { m_invalid = true; }

  void selectElement(Element* element, bool select);
  void clearSelection();
  void updateElementSelection(Element* element);
  std::vector<Element*> getSelectedElements() const { return m_selection; }

  Element* getElementAt(const Kyb::BaVec2d<double>& point) const;
  // The visible elements in drawing order: each image followed by its image
  // labels, the higher drawing priorities first.
  void computeRenderingOrder(std::vector<const Element*>* order) const;
  bool isTokenUsed(const QString& token) const;
  bool isInBounds(const Kyb::Polygon2d& polygon) const;
  bool isInBounds(const Element* element) const;
  QString toString() const;

  void drawBackground(Painter& painter) const;
  // Connector lines of labels to their free points, under all elements.
  void drawConnectorLines(Painter& painter) const;
  void draw(Painter& painter) const;

  // Recomputes the changed elements and reports the changed area; true when
  // anything visible changed.
  bool update(const Kyb::StageIdentifier& stage, bool forceAll);
  void registerInvalidator(Invalidator* invalidator);
  void unregisterInvalidator(Invalidator* invalidator);
  bool removeEmptyGroups();

protected:
  // Called once after the elements of a file were read, before their ids are renewed.
  virtual void elementsLoaded();

private:
  void createScriptObjects();
  void adoptRoot(Group* root);
  Element* topLevelAncestor(Element* element) const;
  bool countsAsSelected(const Element* element) const;
  void resolveConnectors(Group* root) const;

  const FigureTokenInterface* m_tokens = nullptr;
  ChartInterface* m_chartInterface = nullptr;
  ImageInterface* m_imageInterface = nullptr;
  Group* m_root = nullptr;
  Kyb::BaVec2d<double> m_size{210.0, 297.0};
  FillStyle m_background{Kyb::Color(255, 255, 255)};
  std::vector<Invalidator*> m_invalidators;
  bool m_invalid = false;
  std::vector<Element*> m_selection;
  Kyb::NoTokenScriptObject* m_elementsScriptObject = nullptr;
};

} // namespace Fig2
} // namespace Kyb
