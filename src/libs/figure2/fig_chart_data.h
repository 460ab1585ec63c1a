#pragma once

#include "fig_global.h"
#include "fig_style.h"

#include "BaVec2d.h"
#include "kyb_color.h"
#include "leg_histogram.h"
#include "leg_legend.h"
#include "leg_unit_data.h"

#include <QString>

#include <iosfwd>
#include <map>
#include <memory>
#include <vector>

namespace Kyb
{
class TokenContainer;
class TokenInterface;

namespace IO
{
class InStream;
class OutStream;
} // namespace IO

namespace Fig2
{
class ChartMarker;

// A symbol type paired with a colour: the look of one data set.
class KYBFIGURE2_EXPORT ChartVisualisation
{
public:
  ChartVisualisation(Symbol::Type symbolType, const Kyb::Color& color) : m_symbolType(symbolType), m_color(color) {}

  const Symbol::Type& getSymbolType() const { return m_symbolType; }
  const Kyb::Color& getColor() const { return m_color; }

  // Symbol type first, then red, green and blue (alpha is not compared).
  bool operator<(const ChartVisualisation& other) const;
  bool operator==(const ChartVisualisation& other) const;
  bool operator!=(const ChartVisualisation& other) const { return !(*this == other); }

  // The default looks handed out to the data sets of a chart, in turn.
  static unsigned int getNumberOfVisualisations();
  static ChartVisualisation getVisualisation(unsigned int index);

private:
  Symbol::Type m_symbolType;
  Kyb::Color m_color;
};

// How a data set is drawn.
class KYBFIGURE2_EXPORT ChartParameters
{
public:
  enum Style_t : std::uint32_t
  {
    LINE = 0,
    BARS = 1,
    POINTS = 2,
    SPLINE = 3,
    SPIKES = 4,
    X_MARKER = 5,
    Y_MARKER = 6
  };

  ChartParameters();
  ChartParameters(Style_t style, const Symbol& symbol, const LineStyle& lineStyle, const FillStyle& fillStyle);

  const QString& getName() const { return m_name; }
  void setName(const QString& name) { m_name = name; }
  bool getUseDefaultName() const { return m_useDefaultName; }
  void setUseDefaultName(bool use) { m_useDefaultName = use; }
  bool getShowGroupName() const { return m_showGroupName; }
  void setShowGroupName(bool show) { m_showGroupName = show; }
  Style_t getStyle() const { return m_style; }
  void setStyle(Style_t style) { m_style = style; }
  const Symbol& getSymbol() const { return m_symbol; }
  void setSymbol(const Symbol& symbol) { m_symbol = symbol; }
  const LineStyle& getLineStyle() const { return m_lineStyle; }
  void setLineStyle(const LineStyle& lineStyle) { m_lineStyle = lineStyle; }
  const FillStyle& getFillStyle() const { return m_fillStyle; }
  void setFillStyle(const FillStyle& fillStyle) { m_fillStyle = fillStyle; }
  bool getComputeColor() const { return m_computeColor; }
  void setComputeColor(bool compute) { m_computeColor = compute; }
  std::uint32_t getNumberOfBasePoints() const { return m_basePoints; }
  void setNumberOfBasePoints(std::uint32_t count) { m_basePoints = count; }

  ChartVisualisation getVisualisation() const;
  // Sets the symbol type and gives symbol, line and fill the visualisation's colour.
  void setVisualisation(const ChartVisualisation& visualisation);

  bool operator==(const ChartParameters& other) const;
  bool operator!=(const ChartParameters& other) const { return !(*this == other); }

  void load(Kyb::IO::InStream& stream);
  void save(Kyb::IO::OutStream& stream) const;
  QString getParameterString(const QString& prefix) const;
  void createFromParameterString(QString& text, const QString& prefix);

  // Empty texts for codes above 6.
  static QString getStyleParameterName(Style_t style);
  static QString getStyleName(Style_t style);
  static std::vector<Style_t> getAllStyles();

  static const char* const PARAM_NAME;
  static const char* const PARAM_USE_DEFAULT_NAME;
  static const char* const PARAM_SHOW_GROUP_NAME;
  static const char* const PARAM_STYLE;
  static const char* const PARAM_SYMBOL;
  static const char* const PARAM_LINE_STYLE;
  static const char* const PARAM_FILL_STYLE;
  static const char* const PARAM_COMPUTE_COLOR;
  static const char* const PARAM_NUM_BASE_POINTS;

  // The library's default data-set colour (56, 56, 180).
  static const Kyb::Color DEFAULT_COLOR;

private:
  friend KYBFIGURE2_EXPORT std::istream& operator>>(std::istream& stream, ChartParameters& parameters);
  void readBlocks(Kyb::IO::InStream& stream);

  QString m_name;
  bool m_useDefaultName = true;
  bool m_showGroupName = false;
  Style_t m_style = LINE;
  Symbol m_symbol;
  LineStyle m_lineStyle;
  FillStyle m_fillStyle;
  bool m_computeColor = false;
  std::uint32_t m_basePoints = 100;
};

KYBFIGURE2_EXPORT std::ostream& operator<<(std::ostream& stream, const ChartParameters& parameters);
KYBFIGURE2_EXPORT std::istream& operator>>(std::istream& stream, ChartParameters& parameters);

// One point of a data set; a coordinate of DBL_MAX marks it invalid.
class KYBFIGURE2_EXPORT ChartPoint
{
public:
  ChartPoint() = default;
  ChartPoint(int id, const BaVec2d<double>& point, double value) : m_id(id), m_point(point), m_value(value) {}

  int getId() const { return m_id; }
  const BaVec2d<double>& getPoint() const { return m_point; }
  double getValue() const { return m_value; }
  bool isValid() const;

  void load(Kyb::IO::InStream& stream);
  void save(Kyb::IO::OutStream& stream) const;

  static constexpr std::uint32_t STORED_SIZE = 28;

private:
  int m_id = -1;
  BaVec2d<double> m_point;
  double m_value = 0.0;
};

// A series of points with its drawing parameters; ranges cover the valid points.
class KYBFIGURE2_EXPORT ChartDataset
{
public:
  using PointIterator = std::vector<ChartPoint>::iterator;
  using PointConstIterator = std::vector<ChartPoint>::const_iterator;

  explicit ChartDataset(const QString& id);

  const QString& getId() const { return m_id; }
  void setId(const QString& id) { m_id = id; }
  const QString& getDisplayText() const { return m_displayText; }
  void setDisplayText(const QString& text) { m_displayText = text; }
  const ChartParameters& getParameters() const { return m_parameters; }
  void setParameters(const ChartParameters& parameters) { m_parameters = parameters; }
  unsigned int getNumberOfPoints() const { return static_cast<unsigned int>(m_points.size()); }

  // Appends the point; a valid point with finite coordinates widens the ranges.
  void addPoint(const ChartPoint& point);
  void getRange(BaVec2d<double>* rangeX, BaVec2d<double>* rangeY) const;

  PointIterator getPointBegin(unsigned int index);
  PointIterator getPointEnd() { return m_points.end(); }
  PointConstIterator getPointBegin(unsigned int index) const;
  PointConstIterator getPointEnd() const { return m_points.end(); }
  bool pointExists(int id) const;

  QString toString() const;
  void load(Kyb::IO::InStream& stream);
  void save(Kyb::IO::OutStream& stream) const;

private:
  void readBlocks(Kyb::IO::InStream& stream);
  void widenRanges(const BaVec2d<double>& point);

  QString m_id;
  std::vector<ChartPoint> m_points;
  ChartParameters m_parameters;
  BaVec2d<double> m_rangeX;
  BaVec2d<double> m_rangeY;
  QString m_displayText;
};

// The data a chart draws: data sets by id, markers, fixed axis ranges, units,
// colour-legend data, info points and the token data chart texts read.
class KYBFIGURE2_EXPORT ChartData
{
public:
  using DatasetMap = std::map<QString, std::unique_ptr<ChartDataset>>;
  using DatasetIterator = DatasetMap::iterator;
  using DatasetConstIterator = DatasetMap::const_iterator;
  using MarkerList = std::vector<ChartMarker*>;

  ChartData();
  ChartData(const ChartData& other);
  ChartData& operator=(const ChartData&) = delete;
  virtual ~ChartData();

  // Takes ownership; a duplicate id is a programming error.
  void addDataset(ChartDataset* dataset);
  void removeDataset(const QString& id);
  bool datasetExists(const QString& id) const;
  const ChartDataset* getDataset(const QString& id) const;
  DatasetIterator getDatasetBegin() { return m_datasets.begin(); }
  DatasetIterator getDatasetEnd() { return m_datasets.end(); }
  DatasetConstIterator getDatasetBegin() const { return m_datasets.begin(); }
  DatasetConstIterator getDatasetEnd() const { return m_datasets.end(); }

  // Takes ownership.
  void addMarker(ChartMarker* marker);
  void clearMarkers();
  MarkerList::const_iterator getChartMarkerBegin() const { return m_markers.begin(); }
  MarkerList::const_iterator getChartMarkerEnd() const { return m_markers.end(); }

  // Deletes the data sets and markers and drops the legend data; the rest stays.
  void clear();

  void setLegendData(const Kyb::Legend2::Legend* legend, const Kyb::Legend2::Data* data);
  void setLegendData(const Kyb::Legend2::Legend* legend, const Kyb::Legend2::Data* data,
                     const Kyb::Legend2::HistogramData* histogram);
  bool getLegendData(const Kyb::Legend2::Legend** legend, const Kyb::Legend2::Data** data) const;
  bool getLegendData(const Kyb::Legend2::Legend** legend, const Kyb::Legend2::Data** data,
                     const Kyb::Legend2::HistogramData** histogram) const;
  // Legend data from the y values of all valid points.
  void computeLegendData();

  void setTokenInterface(const Kyb::TokenInterface* tokenInterface) { m_tokenInterface = tokenInterface; }
  const Kyb::TokenInterface* getTokenInterface() const { return m_tokenInterface; }
  // Takes ownership; the token interface stays as it is.
  void setTokenContainer(Kyb::TokenContainer* container);
  Kyb::TokenContainer* getTokenContainer() const { return m_tokenContainer.get(); }

  std::vector<BaVec2d<double>>& getInfoPoints() { return m_infoPoints; }
  const std::vector<BaVec2d<double>>& getInfoPoints() const { return m_infoPoints; }
  void setInfoPointColor(const Kyb::Color& color) { m_infoPointColor = color; }
  const Kyb::Color& getInfoPointColor() const { return m_infoPointColor; }

  void setUnitX(const Kyb::UnitData& unit) { m_unitX = unit; }
  const Kyb::UnitData& getUnitX() const { return m_unitX; }
  void setUnitY(const Kyb::UnitData& unit) { m_unitY = unit; }
  const Kyb::UnitData& getUnitY() const { return m_unitY; }
  void setHasAxisXRange(bool has) { m_hasAxisXRange = has; }
  bool getHasAxisXRange() const { return m_hasAxisXRange; }
  void setHasAxisYRange(bool has) { m_hasAxisYRange = has; }
  bool getHasAxisYRange() const { return m_hasAxisYRange; }
  void setAxisXRange(const BaVec2d<double>& range) { m_axisXRange = range; }
  const BaVec2d<double>& getAxisXRange() const { return m_axisXRange; }
  void setAxisYRange(const BaVec2d<double>& range) { m_axisYRange = range; }
  const BaVec2d<double>& getAxisYRange() const { return m_axisYRange; }
  void setSupportsStageMarkers(bool supports) { m_supportsStageMarkers = supports; }
  bool getSupportsStageMarkers() const { return m_supportsStageMarkers; }
  void setSupportsPointMarkers(bool supports) { m_supportsPointMarkers = supports; }
  bool getSupportsPointMarkers() const { return m_supportsPointMarkers; }
  void setComputeStatistics(bool compute) { m_computeStatistics = compute; }
  bool getComputeStatistics() const { return m_computeStatistics; }

  void load(Kyb::IO::InStream& stream);
  void save(Kyb::IO::OutStream& stream) const;
  QString toString() const;

private:
  struct BlockContents;
  void readBlocks(Kyb::IO::InStream& stream);
  void readHeaderBlock(Kyb::IO::InStream& stream, BlockContents* contents);
  void resetTokenData();

  DatasetMap m_datasets;
  bool m_hasLegendData = false;
  Kyb::Legend2::Legend m_legend;
  Kyb::Legend2::Data m_legendData;
  Kyb::Legend2::HistogramData m_histogram;
  const Kyb::TokenInterface* m_tokenInterface = nullptr;
  std::unique_ptr<Kyb::TokenContainer> m_tokenContainer;
  bool m_computeStatistics = false;
  std::vector<BaVec2d<double>> m_infoPoints;
  Kyb::Color m_infoPointColor{0, 0, 0};
  Kyb::UnitData m_unitX;
  Kyb::UnitData m_unitY;
  bool m_hasAxisXRange = false;
  bool m_hasAxisYRange = false;
  BaVec2d<double> m_axisXRange;
  BaVec2d<double> m_axisYRange;
  bool m_supportsStageMarkers = false;
  bool m_supportsPointMarkers = false;
  MarkerList m_markers;
};

} // namespace Fig2
} // namespace Kyb
