#pragma once

#include "fig_area.h"
#include "fig_global.h"
#include "fig_style.h"

#include "leg_histogram.h"
#include "leg_legend.h"
#include "leg_tolerance.h"
#include "leg_unit_data.h"

#include <QString>

#include <vector>

namespace Kyb::Fig2
{
enum LegendDataMode : std::uint32_t
{
  LEGEND_DATA_MODE_ELEMENT = 0,
  LEGEND_DATA_MODE_3D = 1,
  LEGEND_DATA_MODE_MANUAL = 2,
  LEGEND_DATA_MODE_STORED = 3,
  LEGEND_DATA_MODE_SNAPSHOT = 4
};

// Merges the data ranges of several legend sources into one.
class KYBFIGURE2_EXPORT LegendDataAccumulator
{
public:
  void add(const Kyb::Legend2::Legend& legend, const Kyb::Legend2::Data& data);
  void apply(Kyb::Legend2::Legend* legend, Kyb::Legend2::Data* data) const;
  unsigned int getCount() const { return m_count; }

private:
  unsigned int m_count = 0;
  double m_minimum = 0.0;
  double m_maximum = 0.0;
  double m_sigma = 0.0;
  double m_average = 0.0;
  bool m_unitsConsistent = true;
  Kyb::UnitData m_unitData;
};

// An axis-parallel rectangle of the legend layout: corner (x, y), y growing downwards.
struct LegendRect
{
  double x = 0.0;
  double y = 0.0;
  double width = 0.0;
  double height = 0.0;

  Kyb::BaVec2d<double> corner() const { return {x, y}; }
  Kyb::BaVec2d<double> size() const { return {width, height}; }
  LegendRect movedBy(const Kyb::BaVec2d<double>& offset) const { return {x + offset.x, y + offset.y, width, height}; }
  // Overlap of positive area: rectangles that only touch do not intersect.
  bool intersects(const LegendRect& other) const
  {
    return x < other.x + other.width && other.x < x + width && y < other.y + other.height && other.y < y + height;
  }
};

// The colour legend on a figure page: a colour bar with ticks, value labels,
// unit title, extrema boxes and an optional histogram. Its data come from the
// connected elements, the 3D view's global colour map or its own stored legend.
class KYBFIGURE2_EXPORT Legend : public AreaBase
{
public:
  enum Orientation_t
  {
    HORIZONTAL = 0,
    VERTICAL = 1
  };

  static const char* const PARAM_LEGEND_DATA_MODE;
  static const char* const PARAM_USE_DATA_FROM_ELEMENT;
  static const char* const PARAM_EQUAL_SIZED_BLOCKS;
  static const char* const PARAM_BAR_WIDTH;
  static const char* const PARAM_TICK_BOX;
  static const char* const PARAM_TICK_LINE;
  static const char* const PARAM_SHOW_TOLERANCES;
  static const char* const PARAM_SHOW_HISTOGRAM;

  Legend();
  Legend(const Legend& other);
  // Elements are not assigned: a copy is a new element with its own id.
  Legend& operator=(const Legend& other) = delete;
  ~Legend() override;

  std::uint32_t getLegendDataMode() const { return m_dataMode; }
  void setLegendDataMode(std::uint32_t mode);
  const LineStyle& getTickBoxStyle() const { return m_tickBoxStyle; }
  void setTickBoxStyle(const LineStyle& style);
  const LineStyle& getTickStyle() const { return m_tickStyle; }
  void setTickStyle(const LineStyle& style);
  double getBarWidth() const { return m_barWidth; }
  void setBarWidth(double width);
  bool hasEqualSizedBlocks() const { return m_equalSizedBlocks; }
  void setEqualSizedBlocks(bool equal);
  bool getShowHistogram() const { return m_showHistogram; }
  void setShowHistogram(bool show);
  bool isShownDataValid() const { return m_dataValid; }
  const Kyb::Legend2::HistogramData& getShownHistogram() const { return m_shownHistogram; }
  // The shown (computed) data.
  void getLegendData(const Kyb::Legend2::Legend** legend, const Kyb::Legend2::Data** data, bool* toleranceMode,
                     const Kyb::Legend2::ToleranceParams** toleranceParams) const;
  void clearLocalHistogramData() { m_storedHistogram.clear(); }
  // Freezes what a 3D-mode legend shows into its stored data.
  void convertToSnapshotMode();

  // Where the stored data live; a derived legend may keep them elsewhere.
  virtual void getLocalLegendData(const Kyb::Legend2::Legend** legend, const Kyb::Legend2::Data** data) const;
  virtual void setLocalLegendData(const Kyb::Legend2::Legend& legend, const Kyb::Legend2::Data& data);
  virtual void getLocalToleranceParams(bool* showTolerances, const Kyb::Legend2::ToleranceParams** params) const;
  virtual void setLocalToleranceParams(bool showTolerances, const Kyb::Legend2::ToleranceParams& params);
  virtual const Kyb::Legend2::HistogramData& getLocalHistogramData() const;

  Element* copy() const override { return new Legend(*this); }
  unsigned int getEstimatedObjectSize() const override;
  bool isTokenUsed(const QString&) const override { return false; }
  bool isDataValid(const Kyb::StageIdentifier& stage, const FigureTokenInterface* tokens) const override;
  void load(Kyb::IO::InStream& stream, int arg1, int arg2) override;
  void save(Kyb::IO::OutStream& stream, int arg1, int arg2) const override;
  std::istream& loadFromStream(std::istream& in) override;
  std::ostream& saveToStream(std::ostream& out) const override;
  QString getParameterString() const override;
  QString getParameterString(bool withData) const;
  void createFromParameterString(QString& parameters) override;
  void createFromV541ParameterString(QString& parameters);
  bool canConnectTo(const Element* target, const QString& targetId) const override;
  bool computeConnectorPoints(const Connector* connector, const FigureTokenInterface* tokens,
                              Kyb::BaVec2d<double>* legendPoint, Kyb::BaVec2d<double>* targetPoint) const override;
  bool draw(const FigureTokenInterface* tokens, Painter& painter, int step) const override;
  bool hasFont() const override { return true; }
  bool hasMargin() const override { return true; }
  bool hasSpacing() const override { return true; }
  void computeDynamicData(const Kyb::StageIdentifier& stage, const FigureTokenInterface* tokens) override;

  // Layout results, in drawing coordinates, for editors.
  bool getColorBoxRect(unsigned int index, LegendRect* rect) const;
  bool getMinColorRect(LegendRect* rect) const;
  bool getMaxColorRect(LegendRect* rect) const;
  bool getValueLabelRect(unsigned int index, LegendRect* rect) const;
  bool getMinLabelRect(LegendRect* rect) const;
  bool getMaxLabelRect(LegendRect* rect) const;
  bool getEditTitleRect(LegendRect* rect) const;
  unsigned int getNumberOfTickLabels() const;
  int getLUTIndexForLabelIndex(unsigned int index) const;

  const QString& getTitle() const { return m_title; }
  const std::vector<double>& getTickPositions() const { return m_tickPositions; }
  const std::vector<double>& getTickValues() const { return m_tickValues; }
  const std::vector<QString>& getLabels() const { return m_labels; }
  const std::vector<bool>& getLabelVisibility() const { return m_labelVisible; }
  double getBarLength() const { return m_barLength; }
  const LegendRect& getBarRect() const { return m_barRect; }
  const LegendRect& getHistogramRect() const { return m_histogramRect; }
  const LegendRect& getLabelAreaRect() const { return m_labelRect; }
  const LegendRect& getTitleRect() const { return m_titleRect; }

private:
  // The measures the layout works with.
  struct Measures
  {
    double margin;
    double spacing;
    double border;
    double tickBox;
    double tick;
    double bar;
    bool extrema;
    double histogram;
    double histogramOffset;
  };

  void resetShownData();
  void gatherFromElements(const FigureTokenInterface* tokens);
  void gatherFrom3D(const FigureTokenInterface* tokens);
  void gatherGlobal(const FigureTokenInterface* tokens);
  void adaptSize();
  // Takes a legend's local data into the stored fields.
  void takeLocalData(const Legend& source);
  void updateInternalFromLocal();
  template <typename Parser>
  void readSettingParameters(QString& parameters);
  void updateLocalFromInternal();

  Measures measures() const;
  Orientation_t getOrientation() const;
  bool isDrawBlocksActive() const;
  void computeTicks(bool withTitle);
  void computeToleranceTicks(const Measures& m);
  void computeValueTicks(const Measures& m, bool withTitle);
  void computePositionsHorizontal();
  void computePositionsVertical();
  void computeLabelVisibility();
  LegendRect computeLabelRect(unsigned int index) const;

  void drawTitle(Painter& painter, const Rotation& rotation) const;
  void drawExtrema(Painter& painter, const Rotation& rotation) const;
  void drawColors(Painter& painter, const Rotation& rotation) const;
  void drawTicks(Painter& painter, const LegendRect& area, const Rotation& rotation) const;
  void drawLabels(Painter& painter, const Rotation& rotation) const;
  void drawHistogram(Painter& painter, const Rotation& rotation) const;

  // Persistent settings.
  std::uint32_t m_dataMode = LEGEND_DATA_MODE_ELEMENT;
  LineStyle m_tickBoxStyle;
  LineStyle m_tickStyle;
  double m_barWidth = 5.0;
  bool m_showHistogram = false;
  bool m_equalSizedBlocks = false;
  Kyb::Legend2::Legend m_storedLegend;
  Kyb::Legend2::Data m_storedData;
  bool m_storedShowTolerances = false;
  Kyb::Legend2::ToleranceParams m_storedToleranceParams;
  Kyb::Legend2::HistogramData m_storedHistogram;

  // Shown data, gathered before every drawing.
  bool m_dataValid = false;
  Kyb::Legend2::Legend m_shownLegend;
  Kyb::Legend2::Data m_shownData;
  bool m_shownToleranceMode = false;
  Kyb::Legend2::ToleranceParams m_shownToleranceParams;
  Kyb::Legend2::HistogramData m_shownHistogram;
  bool m_legacyLayout = false;

  // Layout.
  QString m_title;
  Kyb::BaVec2d<double> m_titleSize{0.0, 0.0};
  std::vector<double> m_tickPositions;
  std::vector<double> m_tickValues;
  std::vector<QString> m_labels;
  std::vector<Kyb::BaVec2d<double>> m_labelSizes;
  std::vector<bool> m_labelVisible;
  std::vector<int> m_tickIndices;
  double m_barLength = 1.0;
  double m_labelWidth = 0.0;
  double m_textHeight = 0.0;
  LegendRect m_titleRect;
  LegendRect m_maxBoxRect;
  LegendRect m_minBoxRect;
  LegendRect m_barRect;
  LegendRect m_labelRect;
  LegendRect m_histogramRect;
};

} // namespace Kyb::Fig2
