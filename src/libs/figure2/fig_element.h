#pragma once

#include "BaVec2d.h"
#include "Polygon2d.h"
#include "fig_global.h"
#include "fig_style.h"
#include "fig_tools.h"
#include "kyb_color.h"
#include "kyb_font.h"
#include "kyb_tobject.h"
#include "token_identifier.h"
#include "token_interface.h"

#include <QString>
#include <cstdint>
#include <iosfwd>
#include <set>
#include <vector>

namespace Kyb
{
namespace Legend2
{
class Legend;
class Data;
class ToleranceParams;
class HistogramData;
} // namespace Legend2

namespace Fig2
{
class Connector;
class Element;
class Figure;
class FigureTokenInterface;
class Group;
class ImportInfo;
class ImageImportInfo;
class Painter;

// A set of attribute kinds, used by property editors to ask which elements a
// property applies to.
class KYBFIGURE2_EXPORT ElementAttributes
{
public:
  static const char* const ALIGNMENT;
  static const char* const ANGLE;
  static const char* const BACKGROUND;
  static const char* const BORDER;
  static const char* const CONNECTOR;
  static const char* const FONT;
  static const char* const FONT_COLOR;
  static const char* const GEOMETRY;
  static const char* const MARGIN;
  static const char* const SPACING;

  // An unfiltered set holds every kind.
  explicit ElementAttributes(bool filtered = true);

  void setUsed(const QString& name) { m_names.insert(name); }
  bool isUsed(const QString& name) const { return m_names.count(name) != 0; }
  bool isFiltered() const { return m_filtered; }
  bool hasCommonAttributes(const ElementAttributes& other) const;

private:
  bool m_filtered;
  std::set<QString> m_names;
};

// The one token ("selected") that scripts see of an element.
class KYBFIGURE2_EXPORT ElementTokenInterface : public Kyb::TokenInterface
{
public:
  explicit ElementTokenInterface(const Element* element) : m_element(element) {}
  ~ElementTokenInterface() override;

  void getTokens(std::vector<Kyb::TokenInfo>* tokens) const override;
  Kyb::Value getValue(QString name, const Kyb::IndexIdentifier& index,
                      const Kyb::StageIdentifier& stage) const override;

private:
  const Element* m_element;
};

// The abstract base of everything placed on a figure page.
class KYBFIGURE2_EXPORT Element : public Kyb::TObject
{
public:
  // The codes are written into figure files: each stays bound to its class.
  enum Type_t : std::uint32_t
  {
    LINE = 0,
    RECTANGLE = 1,
    ELLIPSE = 2,
    POLYGON = 3,
    LABEL = 4,
    CHART = 5,
    GENERIC_CHART = 6,
    LEGEND = 7,
    CHART_LEGEND = 8,
    IMAGE = 9,
    LOGO = 10,
    GROUP = 11,
    SNAPSHOT = 12,
    IMAGE_LABEL = 13,
    SNAPSHOT_FRAME = 14
  };
  static constexpr std::uint32_t TYPE_COUNT = 15;

  // Makes an element of one type code with its default constructor.
  using Creator = Element* (*)();

  static const Kyb::Color DEFAULT_TEXT_COLOR;
  static const Kyb::Color ERROR_BACKGROUND_COLOR;

  static const char* const PARAM_TYPE;
  static const char* const PARAM_ORIGIN;
  static const char* const PARAM_SIZE;
  static const char* const PARAM_VISIBLE;
  static const char* const PARAM_LINK_TO_3D;
  static const char* const PARAM_AUTO_SIZE;
  static const char* const PARAM_MAXIMIZE;
  static const char* const PARAM_ANGLE;
  static const char* const PARAM_BORDER;
  static const char* const PARAM_BACKGROUND;
  static const char* const PARAM_FONT;
  static const char* const PARAM_FONT_COLOR;
  static const char* const PARAM_USE_SYSTEM_FONT;
  static const char* const PARAM_HIGHLIGHT_COLOR;
  static const char* const PARAM_PIVOT_ALIGNMENT_X;
  static const char* const PARAM_PIVOT_ALIGNMENT_Y;
  static const char* const PARAM_MARGIN;
  static const char* const PARAM_SPACING;

  using ConnectorList = std::vector<Connector*>;

  ~Element() override;
  Element& operator=(const Element&) = delete;

  // A new element of the type code's class; null for a code outside 0..14 or
  // one whose class is not registered. Code 13 is a programming error.
  static Element* create(std::uint32_t type);
  // Binds a type code to its class; each code is registered once.
  static void registerCreator(Type_t type, Creator creator);

  virtual Element* copy() const = 0;
  virtual unsigned int getEstimatedObjectSize() const = 0;
  virtual bool isTokenUsed(const QString& token) const = 0;
  virtual bool isDataValid(const Kyb::StageIdentifier& stage, const FigureTokenInterface* tokens) const = 0;
  virtual Kyb::Polygon2d computeCoveredPolygon(bool withBorder) const = 0;
  virtual void load(Kyb::IO::InStream& stream, int arg1, int arg2);
  virtual void save(Kyb::IO::OutStream& stream, int arg1, int arg2) const;
  virtual std::istream& loadFromStream(std::istream& in);
  virtual std::ostream& saveToStream(std::ostream& out) const;
  virtual QString getParameterString() const;
  virtual void createFromParameterString(QString& parameters);
  virtual void moveBy(const Kyb::BaVec2d<double>& offset);
  virtual bool dragPointMove(unsigned int index, const Kyb::BaVec2d<double>& position);
  virtual bool hasHandle(Kyb::BaVec2d<double>* position) const;
  virtual void handleDragStart();
  virtual void handleMove(const Kyb::BaVec2d<double>& movement);
  virtual void handleDragEnd();
  virtual bool canConnectTo(const Element* target, const QString& targetId) const;
  virtual Connector* connect(Element* target, const QString& targetId);
  virtual bool computeConnectorPoints(const Connector* connector, const FigureTokenInterface* tokens,
                                      Kyb::BaVec2d<double>* start, Kyb::BaVec2d<double>* end) const;
  virtual bool update(const Kyb::StageIdentifier& stage, const FigureTokenInterface* tokens, Kyb::Polygon2d* dirty);
  virtual bool draw(const FigureTokenInterface* tokens, Painter& painter, int step) const = 0;
  virtual bool isPointIn(const Kyb::BaVec2d<double>& point) const;
  virtual void setOrigin(const Kyb::BaVec2d<double>& origin);
  virtual Kyb::BaVec2d<double> getOrigin() const { return m_origin; }
  virtual void setAlignmentOrigin(const Kyb::BaVec2d<double>& point) = 0;
  virtual Kyb::BaVec2d<double> getAlignmentOrigin() const = 0;
  virtual bool hasSize() const { return false; }
  virtual bool canLinkTo3D() const { return false; }
  virtual bool hasMinimumSize() const { return false; }
  virtual Kyb::BaVec2d<double> getMinimumSize() const;
  virtual bool hasAutoSize() const { return false; }
  virtual bool hasMaximize() const { return false; }
  virtual bool hasAngle() const { return false; }
  virtual void setAngle(double angle);
  virtual bool hasBackground() const { return false; }
  virtual void setBackground(const FillStyle& background);
  virtual bool hasBorder() const { return false; }
  virtual void setBorder(const LineStyle& border);
  virtual bool hasFont() const { return false; }
  virtual void setFont(const Kyb::Font& font);
  virtual bool hasFontColor() const { return hasFont(); }
  virtual void setFontColor(const Kyb::Color& color);
  virtual bool hasPivotAlignment() const { return false; }
  virtual void setPivotAlignmentX(Kyb::Alignment_t alignment);
  virtual void setPivotAlignmentY(Kyb::Alignment_t alignment);
  virtual bool hasMargin() const { return false; }
  virtual void setMargin(double margin);
  virtual bool hasSpacing() const { return false; }
  virtual bool getSpacingUsed() const { return hasSpacing(); }
  virtual void setSpacing(double spacing);
  virtual bool hasLegendData() const { return false; }
  virtual bool getLegendData(const FigureTokenInterface* tokens, Kyb::Legend2::Legend* legend, Kyb::Legend2::Data* data,
                             bool* toleranceMode, Kyb::Legend2::ToleranceParams* tolerances,
                             Kyb::Legend2::HistogramData* histogram, bool* mergeable) const;
  virtual void computeDynamicData(const Kyb::StageIdentifier& stage, const FigureTokenInterface* tokens) = 0;

  Type_t getType() const { return m_type; }
  QString getTypeName() const;
  static QString getTypeName(std::uint32_t type);
  static QString getTypeParameterName(std::uint32_t type);
  static QString getScriptNameBase(std::uint32_t type);
  int getId() const { return m_id; }
  void updateId() { m_id = nextId(); }

  bool isSelected() const { return m_selected; }
  void setSelected(bool selected);
  bool isValid() const { return m_valid; }
  void invalidate() { m_valid = false; }

  const Kyb::BaVec2d<double>& getSize() const { return m_size; }
  void setSize(const Kyb::BaVec2d<double>& size);
  bool getVisible() const { return m_visible; }
  void setVisible(bool visible);
  bool getLinkTo3D() const { return m_linkTo3D; }
  void setLinkTo3D(bool link);
  bool getAutoSize() const { return m_autoSize; }
  void setAutoSize(bool autoSize);
  bool getMaximize() const { return m_maximize; }
  void setMaximize(bool maximize);
  double getAngle() const { return m_angle; }
  const LineStyle& getBorder() const { return m_border; }
  const FillStyle& getBackground() const { return m_background; }
  const Kyb::Font& getUserFont() const { return m_userFont; }
  const Kyb::Font& getFont() const;
  bool getUseSystemFont() const { return m_useSystemFont; }
  void setUseSystemFont(bool useSystemFont);
  const Kyb::Color& getFontColor() const { return m_fontColor; }
  bool isHighlighted() const { return m_highlighted; }
  void setHighlighted(bool highlighted);
  const Kyb::Color& getHighlightColor() const { return m_highlightColor; }
  void setHighlightColor(const Kyb::Color& color);
  Kyb::Alignment_t getPivotAlignmentX() const { return m_pivotAlignmentX; }
  Kyb::Alignment_t getPivotAlignmentY() const { return m_pivotAlignmentY; }
  double getMargin() const { return m_margin; }
  double getSpacing() const { return m_spacing; }

  Figure* getFigure() const { return m_figure; }
  void setFigure(Figure* figure);
  Group* getParent() const { return m_parent; }
  void setParent(Group* parent) { m_parent = parent; }

  ConnectorList::iterator getConnectorBegin() { return m_connectors.begin(); }
  ConnectorList::iterator getConnectorEnd() { return m_connectors.end(); }
  ConnectorList::const_iterator getConnectorBegin() const { return m_connectors.begin(); }
  ConnectorList::const_iterator getConnectorEnd() const { return m_connectors.end(); }
  void disconnect(Element* target, const QString& targetId);
  Element* getConnectorTarget(QString* targetId = nullptr) const;

  bool isExternallyManaged() const { return m_externallyManaged; }
  void setExternallyManaged(bool managed) { m_externallyManaged = managed; }
  int getBlockVersion() const { return m_blockVersion; }
  bool isTemporarilyInvisible() const { return m_temporarilyInvisible; }
  void setTemporarilyInvisible(bool invisible) { m_temporarilyInvisible = invisible; }
  const ImportInfo* getImportInfo() const { return m_importInfo; }
  void setImportInfo(ImageImportInfo* info);

  const Kyb::Polygon2d& getDragPolygon() const { return m_dragPolygon; }
  const Kyb::Polygon2d& getCoveredPolygon() const { return m_coveredPolygon; }
  const Kyb::Polygon2d& getUpdatePolygon() const { return m_updatePolygon; }

  // Whether the outline without border lies in the rectangle [min, max].
  bool isInBounds(const Kyb::BaVec2d<double>& min, const Kyb::BaVec2d<double>& max) const;
  // Whether the rectangle overlaps the bounding box of the update polygon.
  bool intersects(const Kyb::BaVec2d<double>& min, const Kyb::BaVec2d<double>& max) const;
  bool hasAttributes(const ElementAttributes& attributes) const;

  // The name of the element's script object.
  QString getScriptName() const;

protected:
  explicit Element(Type_t type);
  Element(const Element& other);

  void setType(Type_t type) { m_type = type; }
  void createFromV541ParameterString(QString& parameters);

  Kyb::Polygon2d m_dragPolygon;
  Kyb::Polygon2d m_coveredPolygon;
  Kyb::Polygon2d m_updatePolygon;

private:
  friend class Connector;
  friend class Figure;
  friend class Group;

  static int nextId();
  Kyb::BaVec2d<double> getStoredOrigin() const;
  void bindScriptObject();
  void addConnector(Connector* connector);
  void removeConnector(Connector* connector);
  // The base fields of a stored form, read completely before any is taken over.
  struct StoredBase
  {
    int id = 0;
    Kyb::BaVec2d<double> origin;
    Kyb::BaVec2d<double> size;
    bool visible = true;
    bool linkTo3D = false;
    bool autoSize = false;
    bool maximize = false;
    double angle = 0;
    Kyb::Color fontColor;
    Kyb::Color highlightColor;
    Kyb::Alignment_t pivotX{};
    Kyb::Alignment_t pivotY{};
    double margin = 0;
    double spacing = 0;
    bool useSystemFont = false;
    QString name;
  };
  void takeStoredBase(const StoredBase& stored);
  void readBaseBlock(Kyb::IO::InStream& stream, std::uint32_t* connectorCount);
  void applyOldAngleRule();
  void requireAbility(bool ability, const char* message) const;
  template <typename Parser>
  void readCommonParameters(QString& parameters);

  Type_t m_type;
  int m_id;
  bool m_selected = false;
  bool m_valid = false;
  Kyb::BaVec2d<double> m_origin;
  Kyb::BaVec2d<double> m_size;
  bool m_visible = true;
  bool m_linkTo3D = false;
  bool m_autoSize = false;
  bool m_maximize = false;
  double m_angle = 0.0;
  LineStyle m_border{0.1, LineStyle::NONE, Kyb::Color(0, 0, 0)};
  FillStyle m_background{Kyb::Color(230, 230, 230)};
  Kyb::Font m_userFont;
  Kyb::Font m_currentFont;
  bool m_useSystemFont = false;
  Kyb::Color m_fontColor{0, 0, 0};
  bool m_highlighted = false;
  Kyb::Color m_highlightColor{8, 8, 132};
  Kyb::Alignment_t m_pivotAlignmentX = Kyb::ALIGN_BEGIN;
  Kyb::Alignment_t m_pivotAlignmentY = Kyb::ALIGN_BEGIN;
  double m_margin = 1.0;
  double m_spacing = 1.0;
  Figure* m_figure = nullptr;
  Group* m_parent = nullptr;
  ConnectorList m_connectors;
  bool m_externallyManaged = false;
  int m_blockVersion = -1;
  bool m_temporarilyInvisible = false;
  ImportInfo* m_importInfo = nullptr;
};

// Registers a class for a type code while the library loads:
//   static const ElementRegistration registration(Element::CHART, [] -> Element* { return new Chart; });
struct KYBFIGURE2_EXPORT ElementRegistration
{
  ElementRegistration(Element::Type_t type, Element::Creator creator) { Element::registerCreator(type, creator); }
};

// Starts and ends the figure library.
KYBFIGURE2_EXPORT void InitLibrary();
KYBFIGURE2_EXPORT void CloseLibrary();

} // namespace Fig2
} // namespace Kyb
