#pragma once

#include "fig_area.h"
#include "fig_color_bar.h"
#include "token_value.h"

#include <map>
#include <utility>
#include <vector>

namespace Kyb::Fig2
{
// The base of text labels: an area showing rich text in which tokens between
// two "$" are replaced by values, optionally with a colour bar, tied by
// connector lines to charts, images or a free point.
class KYBFIGURE2_EXPORT LabelBase : public AreaBase
{
public:
  static const Kyb::BaVec2d<double> INVALID_POINT;
  static constexpr double CONNECTOR_POINT_RADIUS = 1.0;

  static const char* const PARAM_TEXT;
  static const char* const PARAM_COLOR_BAR_VISIBLE;
  static const char* const PARAM_ALIGN_X;
  static const char* const PARAM_ALIGN_Y;
  static const char* const PARAM_EXPAND_WIDTH;
  static const char* const PARAM_CONNECTOR_POINT;
  static const char* const PARAM_COLOR_BAR;
  static const char* const PARAM_CONNECTOR_STYLE;
  static const char* const PARAM_TEMPLATE_NAME;

  ~LabelBase() override;

  const QString& getText() const { return m_text; }
  void setText(const QString& text);
  bool getColorBarVisible() const { return m_colorBarVisible; }
  void setColorBarVisible(bool visible);
  const ColorBar& getColorBar() const { return m_colorBar; }
  void setColorBar(const ColorBar& colorBar);
  Kyb::Alignment_t getTextAlignmentX() const { return m_textAlignmentX; }
  void setTextAlignmentX(Kyb::Alignment_t alignment);
  Kyb::Alignment_t getTextAlignmentY() const { return m_textAlignmentY; }
  void setTextAlignmentY(Kyb::Alignment_t alignment);
  bool getExpandWidth() const { return m_expandWidth; }
  void setExpandWidth(bool expand);
  const Kyb::BaVec2d<double>& getConnectorPoint() const { return m_connectorPoint; }
  void setConnectorPoint(const Kyb::BaVec2d<double>& point);
  const LineStyle& getConnectorStyle() const { return m_connectorStyle; }
  void setConnectorStyle(const LineStyle& style);
  const QString& getTemplateName() const { return m_templateName; }
  void setTemplateName(const QString& name) { m_templateName = name; }

  static QString getRTFStyleAttribute(const Kyb::Font& font, const Kyb::Color& color);

  unsigned int getEstimatedObjectSize() const override;
  bool isTokenUsed(const QString& token) const override;
  bool isDataValid(const Kyb::StageIdentifier& stage, const FigureTokenInterface* tokens) const override;
  void load(Kyb::IO::InStream& stream, int arg1, int arg2) override;
  void save(Kyb::IO::OutStream& stream, int arg1, int arg2) const override;
  std::istream& loadFromStream(std::istream& in) override;
  std::ostream& saveToStream(std::ostream& out) const override;
  QString getParameterString() const override;
  void createFromParameterString(QString& parameters) override;
  bool dragPointMove(unsigned int index, const Kyb::BaVec2d<double>& position) override;
  bool canConnectTo(const Element* target, const QString& targetId) const override;
  bool computeConnectorPoints(const Connector* connector, const FigureTokenInterface* tokens,
                              Kyb::BaVec2d<double>* start, Kyb::BaVec2d<double>* end) const override;
  bool draw(const FigureTokenInterface* tokens, Painter& painter, int step) const override;
  bool hasMinimumSize() const override { return getAutoSize(); }
  bool hasAutoSize() const override { return true; }
  bool hasFont() const override { return true; }
  bool hasFontColor() const override { return false; }
  bool hasMargin() const override { return true; }
  bool hasSpacing() const override { return true; }
  bool getSpacingUsed() const override { return hasSpacing() && m_colorBarVisible; }
  void computeDynamicData(const Kyb::StageIdentifier& stage, const FigureTokenInterface* tokens) override;

  // Whether at least one connector ends inside its target.
  bool isConnectorVisible(const FigureTokenInterface* tokens) const;
  // The line to the free connector point, ending in a small circle.
  void drawConnectorLine(Painter& painter) const;

protected:
  friend class Figure;

  explicit LabelBase(Type_t type);
  LabelBase(const LabelBase& other);

  virtual bool getDrawUnconnected() const { return true; }
  virtual std::uint32_t getTokenModifiedCounter(const FigureTokenInterface* tokens, const QString& name) const;
  virtual bool resolveToken(const Kyb::StageIdentifier& stage, const FigureTokenInterface* tokens, const QString& name,
                            Kyb::Value* value);

  QString resolveTokensInText(const Kyb::StageIdentifier& stage, const FigureTokenInterface* tokens,
                              const QString& text);
  // Records which data object delivered a token, for the validity check.
  void recordTokenSource(const QString& name, const QString& source, std::uint32_t counter);

  const QString& getResolvedText() const { return m_resolvedText; }
  const Kyb::BaVec2d<double>& getResolvedTextOffset() const { return m_resolvedTextOffset; }
  const Kyb::BaVec2d<double>& getResolvedTextSize() const { return m_resolvedTextSize; }
  int getTextCacheId() const { return m_textCacheId; }

private:
  static int nextTextCacheId();
  void parseUsedTokens() const;
  void computeTextOffsetAndSize(Kyb::BaVec2d<double>* offset, Kyb::BaVec2d<double>* size) const;
  Kyb::BaVec2d<double> anchor() const;
  void convertLoadedText(std::uint32_t version);
  void drawColorBar(Painter& painter) const;
  bool isConnectorPointSet() const;

  // For each token resolved last: the data object that delivered it and that
  // object's modified counter. A handful of entries: searched in order.
  struct TokenSource
  {
    QString token;
    QString source;
    std::uint32_t counter;
  };
  std::vector<TokenSource> m_tokenSources;
  // Per used token, its source entry (null when none), kept in step with the
  // used tokens and the sources so that validity checks need no name search.
  mutable std::vector<const TokenSource*> m_usedSources;
  mutable bool m_usedSourcesCurrent = false;
  QString m_text;
  bool m_colorBarVisible = false;
  ColorBar m_colorBar;
  Kyb::Alignment_t m_textAlignmentX = Kyb::ALIGN_BEGIN;
  Kyb::Alignment_t m_textAlignmentY = Kyb::ALIGN_BEGIN;
  bool m_expandWidth = false;
  Kyb::BaVec2d<double> m_connectorPoint = INVALID_POINT;
  LineStyle m_connectorStyle{0.1, LineStyle::FULL, Kyb::Color(0, 0, 0)};
  QString m_templateName;
  QString m_resolvedText;
  Kyb::BaVec2d<double> m_resolvedTextOffset;
  Kyb::BaVec2d<double> m_resolvedTextSize;
  QString m_lastText;
  Kyb::Font m_lastFont;
  double m_lastBorderWidth = 0.0;
  Kyb::BaVec2d<double> m_colorBarSize;
  int m_textCacheId;
  mutable bool m_tokensParsed = false;
  mutable std::vector<QString> m_usedTokens;
};

// The free text label.
class KYBFIGURE2_EXPORT Label : public LabelBase
{
public:
  Label();
  Label(const Label& other);
  ~Label() override;

  Element* copy() const override { return new Label(*this); }
  unsigned int getEstimatedObjectSize() const override;
};

} // namespace Kyb::Fig2
