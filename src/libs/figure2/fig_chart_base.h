#pragma once

#include "fig_area.h"
#include "fig_global.h"
#include "fig_grid.h"
#include "fig_style.h"

#include "BaVec2d.h"
#include "leg_legend.h"
#include "token_value.h"

#include <QString>

#include <map>
#include <memory>
#include <vector>

namespace Kyb
{
class TokenInfo;

namespace Fig2
{
class Axis;
class ChartData;
class ChartDataset;
class ChartParameters;

// The figure element that shows one chart: two axes, grid, inner border,
// margins and the marker settings. The chart data is fetched by the chart
// token from the figure's token interface for each use and released after it.
class KYBFIGURE2_EXPORT ChartBase : public AreaBase
{
public:
  ~ChartBase() override;
  // Elements are not assigned: copy them.
  ChartBase& operator=(const ChartBase& other) = delete;

  const QString& getToken() const { return m_token; }
  const Axis& getAxisX() const { return *m_axisX; }
  void setAxisX(const Axis& axis);
  const Axis& getAxisY() const { return *m_axisY; }
  void setAxisY(const Axis& axis);
  const Grid& getGrid() const { return m_grid; }
  void setGrid(const Grid& grid);
  const LineStyle& getInnerBorder() const { return m_innerBorder; }
  void setInnerBorder(const LineStyle& border);
  double getLeftMargin() const { return m_leftMargin; }
  void setLeftMargin(double margin);
  double getRightMargin() const { return m_rightMargin; }
  void setRightMargin(double margin);
  bool getShowCurrentStage() const { return m_showCurrentStage; }
  void setShowCurrentStage(bool show);
  bool getShowPointMarkers() const { return m_showPointMarkers; }
  void setShowPointMarkers(bool show);
  const LineStyle& getCurrentStageStyle() const { return m_currentStageStyle; }
  void setCurrentStageStyle(const LineStyle& style);
  const Symbol& getPointMarkerSymbol() const { return m_pointMarkerSymbol; }
  void setPointMarkerSymbol(const Symbol& symbol);

  unsigned int getEstimatedObjectSize() const override;
  bool isTokenUsed(const QString& token) const override;
  bool isDataValid(const Kyb::StageIdentifier& stage, const FigureTokenInterface* tokens) const override;
  void load(Kyb::IO::InStream& stream, int arg1, int arg2) override;
  void save(Kyb::IO::OutStream& stream, int arg1, int arg2) const override;
  std::istream& loadFromStream(std::istream& in) override;
  std::ostream& saveToStream(std::ostream& out) const override;
  QString getParameterString() const override;
  void createFromParameterString(QString& parameters) override;
  bool computeConnectorPoints(const Connector* connector, const FigureTokenInterface* tokens,
                              Kyb::BaVec2d<double>* start, Kyb::BaVec2d<double>* end) const override;
  bool draw(const FigureTokenInterface* tokens, Painter& painter, int step) const override;
  bool hasMaximize() const override { return true; }
  bool hasBackground() const override { return true; }
  bool hasFont() const override { return true; }
  bool hasLegendData() const override { return true; }
  bool getLegendData(const FigureTokenInterface* tokens, Kyb::Legend2::Legend* legend, Kyb::Legend2::Data* data,
                     bool* toleranceMode, Kyb::Legend2::ToleranceParams* tolerances,
                     Kyb::Legend2::HistogramData* histogram, bool* mergeable) const override;
  void computeDynamicData(const Kyb::StageIdentifier& stage, const FigureTokenInterface* tokens) override;

  // The chart tokens offered for the chart data.
  virtual void getTokens(const ChartData* data, std::vector<Kyb::TokenInfo>* tokens) const;
  // The value of a chart token; answered values are kept until the next dynamic-data pass.
  virtual Kyb::Value getValue(const Kyb::StageIdentifier& stage, const ChartData* data, const QString& token) const;
  // The parameters the chart draws the data set with, or null for its own.
  virtual const ChartParameters* getChartParameters(const ChartDataset* dataset) const;
  virtual bool isDatasetUsed(const QString& id) const = 0;

  void getMargins(double* left, double* right, double* top, double* bottom) const;
  void getSizeAndOffset(Kyb::BaVec2d<double>& size, Kyb::BaVec2d<double>& offset) const;
  void getDataOriginAndScale(Kyb::BaVec2d<double>& origin, Kyb::BaVec2d<double>& scale) const;
  Kyb::BaVec2d<double> getFigureCoordinates(const Kyb::BaVec2d<double>& point) const;
  Kyb::BaVec2d<double> getChartCoordinates(const Kyb::BaVec2d<double>& point) const;

  static const char* const PARAM_SHOW_CURRENT_STAGE;
  static const char* const PARAM_SHOW_POINT_MARKERS;
  static const char* const PARAM_LEFT_MARGIN;
  static const char* const PARAM_RIGHT_MARGIN;
  static const char* const PARAM_AXIS_X;
  static const char* const PARAM_AXIS_Y;
  static const char* const PARAM_GRID;
  static const char* const PARAM_INNER_BORDER;
  static const char* const PARAM_CURRENT_STAGE_STYLE;
  static const char* const PARAM_POINT_MARKER_SYMBOL;
  static const char* const PARAM_CURRENT_STAGE_MARKER_SYMBOL;
  static const char* const PARAM_CURRENT_STAGE_MARKER_SIZE;

  static const char* const TOKEN_UNIT_AXIS_X;
  static const char* const TOKEN_UNIT_AXIS_Y;
  static const char* const TOKEN_NAME;
  static const char* const TOKEN_MIN_X;
  static const char* const TOKEN_MIN_Y;
  static const char* const TOKEN_MAX_X;
  static const char* const TOKEN_MAX_Y;
  static const char* const TOKEN_AVERAGE;
  static const char* const TOKEN_VARIANCE;
  static const char* const TOKEN_DEVIATION;

  static const Kyb::Color CURRENT_STAGE_COLOR;

protected:
  explicit ChartBase(Type_t type);
  ChartBase(const ChartBase& other);

  void setToken(const QString& token) { m_token = token; }
  virtual QString getDatasetDescription(const ChartDataset* dataset) const;
  const ChartDataset* findDatasetForToken(const ChartData* data, const QString& prefix, const QString& token) const;

private:
  bool hasMultistepCapability(const ChartDataset* dataset) const;
  void computeAxisRanges(const ChartData* data);
  void chooseLegend(const FigureTokenInterface* tokens, const ChartData* data);
  void layOutAxes();
  void extendUpdatePolygon();
  bool hasSupportedLayout() const;
  bool hasEmptyVisibleRange() const;
  void drawMessageFrame(Painter& painter, const QString& message) const;
  // Returns true when no data can be plotted.
  bool drawFrame(const ChartData* data, Painter& painter) const;
  bool drawDatasets(const ChartData* data, Painter& painter, int step) const;
  void drawDataset(const ChartDataset& dataset, Painter& painter, unsigned int first, unsigned int count) const;
  void drawBars(const ChartDataset& dataset, const ChartParameters& parameters, Painter& painter,
                const Rotation& rotation) const;
  void drawOverlay(Painter& painter, const ChartData* data) const;
  void drawSymbol(Painter& painter, const Kyb::BaVec2d<double>& position, double value, const Symbol& symbol,
                  const LineStyle& line, const FillStyle& fill, const Rotation& rotation) const;
  double computeAverage(const ChartDataset* dataset) const;
  bool computeVariance(const ChartDataset* dataset, double* variance) const;
  // tokenIndex: the position of the data-set token in NAME_, MIN_X_, ... STD_DEVIATION_.
  Kyb::Value computeDatasetValue(const ChartDataset* dataset, int tokenIndex) const;

  QString m_token;
  std::unique_ptr<Axis> m_axisX;
  std::unique_ptr<Axis> m_axisY;
  Grid m_grid;
  LineStyle m_innerBorder;
  double m_leftMargin = 0.0;
  double m_rightMargin = 0.0;
  bool m_showCurrentStage = false;
  bool m_showPointMarkers = false;
  LineStyle m_currentStageStyle;
  Symbol m_pointMarkerSymbol;
  Kyb::Legend2::Legend m_legend;
  Kyb::Legend2::Data m_legendData;
  int m_modifiedCounter = -1;
  double m_clipMinX = 0.0;
  double m_clipMaxX = 0.0;
  double m_clipMinY = 0.0;
  double m_clipMaxY = 0.0;
  Kyb::BaVec2d<double> m_plotOffset;
  Kyb::BaVec2d<double> m_plotSize;
  Kyb::BaVec2d<double> m_dataOrigin;
  Kyb::BaVec2d<double> m_dataScale;
  mutable std::map<QString, Kyb::Value> m_valueCache;
};

} // namespace Fig2
} // namespace Kyb
