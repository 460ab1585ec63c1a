#include "fig_legend.h"

#include "fig_axis.h"
#include "fig_connector.h"
#include "fig_stream_support.h"

#include "io_istream.h"
#include "io_ostream.h"
#include "kyb_param_error.h"
#include "kyb_parse_old_syntax.h"
#include "kyb_parse_parameter.h"
#include "kyb_translator.h"
#include "leg_color_map.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <istream>
#include <ostream>

namespace Kyb::Fig2
{
namespace
{
constexpr std::uint32_t BLOCK_VERSION = 7;
constexpr std::uint32_t TEXT_VERSION = 3;
// Mode, equal sized blocks, bar width, show histogram, show tolerances.
constexpr std::uint64_t BLOCK_BYTES = 4 + 1 + 8 + 1 + 1;

const ElementRegistration s_legendCreator(Element::LEGEND, []() -> Element* { return new Legend(); });

const LineStyle DEFAULT_TICK_STYLE = [] {
  LineStyle style(0.1, LineStyle::FULL, Kyb::Color(0, 0, 0));
  style.setCapStyle(LineStyle::SHARP);
  return style;
}();

QString modeWord(std::uint32_t mode)
{
  switch (mode)
  {
  case LEGEND_DATA_MODE_ELEMENT:
    return QStringLiteral("element");
  case LEGEND_DATA_MODE_3D:
    return QStringLiteral("3d");
  case LEGEND_DATA_MODE_MANUAL:
    return QStringLiteral("manual");
  default:
    return {};
  }
}

std::uint32_t modeFromWord(const QString& word)
{
  if (word == QLatin1String("element"))
    return LEGEND_DATA_MODE_ELEMENT;
  if (word == QLatin1String("manual"))
    return LEGEND_DATA_MODE_MANUAL;
  if (word == QLatin1String("3d"))
    return LEGEND_DATA_MODE_3D;
  throw Kyb::ParamError(Kyb::translate("Figure_err", "unknown legend data mode"), -1);
}

// Keeps the first valid histogram; a later valid one that differs empties it.
class HistogramMerge
{
public:
  void add(const Kyb::Legend2::HistogramData& histogram)
  {
    if (!histogram.isValid())
      return;
    if (!m_taken)
    {
      m_merged = histogram;
      m_taken = true;
    }
    else if (histogram != m_merged)
      m_merged.clear();
  }
  const Kyb::Legend2::HistogramData& get() const { return m_merged; }

private:
  bool m_taken = false;
  Kyb::Legend2::HistogramData m_merged;
};

// What one connected element delivers.
struct SourceData
{
  Kyb::Legend2::Legend legend{&Kyb::uLength};
  Kyb::Legend2::Data data;
  bool toleranceMode = false;
  Kyb::Legend2::ToleranceParams toleranceParams;
  Kyb::Legend2::HistogramData histogram;
  bool mergeable = true;
};

// Calls `use` for every connected element that delivers legend data.
template <typename Use>
void forEachSource(const Element& legend, const FigureTokenInterface* tokens, Use&& use)
{
  for (auto connector = legend.getConnectorBegin(); connector != legend.getConnectorEnd(); ++connector)
  {
    const Element* target = (*connector)->getTarget();
    if ((*connector)->getSource() != &legend || target == nullptr || !target->hasLegendData())
      continue;
    SourceData source;
    if (target->getLegendData(tokens, &source.legend, &source.data, &source.toleranceMode, &source.toleranceParams,
                              &source.histogram, &source.mergeable))
      use(source);
  }
}
} // namespace

const char* const Legend::PARAM_LEGEND_DATA_MODE = "legend_data_mode";
const char* const Legend::PARAM_USE_DATA_FROM_ELEMENT = "use_data_from_element";
const char* const Legend::PARAM_EQUAL_SIZED_BLOCKS = "equal_sized_blocks";
const char* const Legend::PARAM_BAR_WIDTH = "bar_width";
const char* const Legend::PARAM_TICK_BOX = "tick_box";
const char* const Legend::PARAM_TICK_LINE = "tick_line";
const char* const Legend::PARAM_SHOW_TOLERANCES = "show_tolerances";
const char* const Legend::PARAM_SHOW_HISTOGRAM = "show_histogram";

void LegendDataAccumulator::add(const Kyb::Legend2::Legend& legend, const Kyb::Legend2::Data& data)
{
  if (m_count == 0)
  {
    m_minimum = data.getDynamicMinimum();
    m_maximum = data.getDynamicMaximum();
    m_unitData = legend.getUnitData();
    m_sigma = data.getSigmaValue();
    m_average = data.getAverage();
  }
  else
  {
    m_maximum = std::max(m_maximum, data.getDynamicMaximum());
    m_minimum = std::min(m_minimum, data.getDynamicMinimum());
    const Kyb::UnitData unitData = legend.getUnitData();
    if (unitData.getUnit() != m_unitData.getUnit())
      m_unitsConsistent = false;
    if (m_unitsConsistent)
    {
      if (m_unitData.hasUnit() && legend.getActiveUnit() != m_unitData.getCurrentUnit())
        m_unitData = Kyb::UnitData(m_unitData.getUnit());
      else if (!m_unitData.hasUnit() && unitData.getUnitName() != m_unitData.getUnitName())
        m_unitsConsistent = false;
    }
    m_sigma = (m_maximum - m_minimum) / 2.0;
    m_average = (m_maximum + m_minimum) / 2.0;
  }
  ++m_count;
}

void LegendDataAccumulator::apply(Kyb::Legend2::Legend* legend, Kyb::Legend2::Data* data) const
{
  if (legend != nullptr)
    legend->setUnitData(m_unitsConsistent ? m_unitData : Kyb::UnitData(QStringLiteral("-/-")));
  if (data != nullptr)
  {
    data->setDynamicMinimum(m_minimum);
    data->setDynamicMaximum(m_maximum);
    data->setSigmaValue(m_sigma);
    data->setAverage(m_average);
  }
}

Legend::Legend() : AreaBase(LEGEND), m_tickBoxStyle(DEFAULT_TICK_STYLE), m_tickStyle(DEFAULT_TICK_STYLE) {}

// Copies every persistent and computed member, then takes the source's local data.
Legend::Legend(const Legend& other) : AreaBase(other)
{
  m_dataMode = other.m_dataMode;
  m_tickBoxStyle = other.m_tickBoxStyle;
  m_tickStyle = other.m_tickStyle;
  m_barWidth = other.m_barWidth;
  m_showHistogram = other.m_showHistogram;
  m_equalSizedBlocks = other.m_equalSizedBlocks;
  m_dataValid = other.m_dataValid;
  m_shownLegend = other.m_shownLegend;
  m_shownData = other.m_shownData;
  m_shownToleranceMode = other.m_shownToleranceMode;
  m_shownToleranceParams = other.m_shownToleranceParams;
  m_shownHistogram = other.m_shownHistogram;
  m_legacyLayout = other.m_legacyLayout;
  m_title = other.m_title;
  m_titleSize = other.m_titleSize;
  m_tickPositions = other.m_tickPositions;
  m_tickValues = other.m_tickValues;
  m_labels = other.m_labels;
  m_labelSizes = other.m_labelSizes;
  m_labelVisible = other.m_labelVisible;
  m_tickIndices = other.m_tickIndices;
  m_barLength = other.m_barLength;
  m_labelWidth = other.m_labelWidth;
  m_textHeight = other.m_textHeight;
  m_titleRect = other.m_titleRect;
  m_maxBoxRect = other.m_maxBoxRect;
  m_minBoxRect = other.m_minBoxRect;
  m_barRect = other.m_barRect;
  m_labelRect = other.m_labelRect;
  m_histogramRect = other.m_histogramRect;
  takeLocalData(other);
}

Legend::~Legend() = default;

void Legend::setLegendDataMode(std::uint32_t mode)
{
  m_dataMode = mode;
  invalidate();
}

void Legend::setTickBoxStyle(const LineStyle& style)
{
  m_tickBoxStyle = style;
  invalidate();
}

void Legend::setTickStyle(const LineStyle& style)
{
  m_tickStyle = style;
  invalidate();
}

void Legend::setBarWidth(double width)
{
  m_barWidth = width;
  invalidate();
}

void Legend::setEqualSizedBlocks(bool equal)
{
  m_equalSizedBlocks = equal;
  invalidate();
}

void Legend::setShowHistogram(bool show)
{
  m_showHistogram = show;
  invalidate();
}

void Legend::getLegendData(const Kyb::Legend2::Legend** legend, const Kyb::Legend2::Data** data, bool* toleranceMode,
                           const Kyb::Legend2::ToleranceParams** toleranceParams) const
{
  if (legend != nullptr)
    *legend = &m_shownLegend;
  if (data != nullptr)
    *data = &m_shownData;
  if (toleranceMode != nullptr)
    *toleranceMode = m_shownToleranceMode;
  if (toleranceParams != nullptr)
    *toleranceParams = &m_shownToleranceParams;
}

void Legend::convertToSnapshotMode()
{
  if (m_dataMode != LEGEND_DATA_MODE_3D)
    return;
  m_storedLegend = m_shownLegend;
  m_storedData = m_shownData;
  m_storedShowTolerances = m_shownToleranceMode;
  m_storedToleranceParams = m_shownToleranceParams;
  m_storedHistogram = m_shownHistogram;
  setLegendDataMode(LEGEND_DATA_MODE_SNAPSHOT);
}

void Legend::getLocalLegendData(const Kyb::Legend2::Legend** legend, const Kyb::Legend2::Data** data) const
{
  if (legend != nullptr)
    *legend = &m_storedLegend;
  if (data != nullptr)
    *data = &m_storedData;
}

void Legend::setLocalLegendData(const Kyb::Legend2::Legend& legend, const Kyb::Legend2::Data& data)
{
  m_storedLegend = legend;
  m_storedData = data;
}

void Legend::getLocalToleranceParams(bool* showTolerances, const Kyb::Legend2::ToleranceParams** params) const
{
  if (showTolerances != nullptr)
    *showTolerances = m_storedShowTolerances;
  if (params != nullptr)
    *params = &m_storedToleranceParams;
}

void Legend::setLocalToleranceParams(bool showTolerances, const Kyb::Legend2::ToleranceParams& params)
{
  m_storedShowTolerances = showTolerances;
  m_storedToleranceParams = params;
}

const Kyb::Legend2::HistogramData& Legend::getLocalHistogramData() const
{
  return m_storedHistogram;
}

void Legend::takeLocalData(const Legend& source)
{
  const Kyb::Legend2::Legend* legend = nullptr;
  const Kyb::Legend2::Data* data = nullptr;
  source.getLocalLegendData(&legend, &data);
  const Kyb::Legend2::ToleranceParams* params = nullptr;
  bool showTolerances = false;
  source.getLocalToleranceParams(&showTolerances, &params);
  m_storedLegend = *legend;
  m_storedData = *data;
  m_storedToleranceParams = *params;
  m_storedShowTolerances = showTolerances;
  m_storedHistogram = source.getLocalHistogramData();
}

void Legend::updateInternalFromLocal()
{
  takeLocalData(*this);
}

void Legend::updateLocalFromInternal()
{
  // Copies first: a derived legend's setters may change the stored fields.
  const Kyb::Legend2::Legend legend = m_storedLegend;
  const Kyb::Legend2::Data data = m_storedData;
  const Kyb::Legend2::ToleranceParams params = m_storedToleranceParams;
  setLocalLegendData(legend, data);
  setLocalToleranceParams(m_storedShowTolerances, params);
}

unsigned int Legend::getEstimatedObjectSize() const
{
  std::uint64_t size = std::uint64_t(AreaBase::getEstimatedObjectSize()) + sizeof(Legend) - sizeof(AreaBase);
  size += m_tickPositions.capacity() * sizeof(double) + m_tickValues.capacity() * sizeof(double);
  size += m_labelSizes.capacity() * sizeof(Kyb::BaVec2d<double>) + m_tickIndices.capacity() * sizeof(int);
  for (const QString& label : m_labels)
    size += sizeof(QString) + std::uint64_t(label.capacity()) * sizeof(QChar);
  return unsigned(std::min<std::uint64_t>(size, UINT_MAX));
}

bool Legend::isDataValid(const Kyb::StageIdentifier&, const FigureTokenInterface*) const
{
  return m_dataMode != LEGEND_DATA_MODE_3D;
}

bool Legend::canConnectTo(const Element* target, const QString&) const
{
  return target != nullptr && target->hasLegendData();
}

bool Legend::computeConnectorPoints(const Connector* connector, const FigureTokenInterface*,
                                    Kyb::BaVec2d<double>* legendPoint, Kyb::BaVec2d<double>* targetPoint) const
{
  if (connector->getSource() != this || connector->getTarget() == nullptr)
    return false;
  auto turnedOrigin = [](const Element* element) {
    if (element->hasAngle() && std::fabs(element->getAngle()) > ZERO_ANGLE)
      return Rotation(element).applyTo(element->getOrigin());
    return element->getOrigin();
  };
  *targetPoint = turnedOrigin(connector->getTarget());
  *legendPoint = turnedOrigin(this);
  return true;
}

void Legend::resetShownData()
{
  m_dataValid = false;
  m_shownLegend = Kyb::Legend2::Legend(&Kyb::uLength);
  m_shownData = Kyb::Legend2::Data();
  m_shownToleranceMode = false;
  m_shownToleranceParams = Kyb::Legend2::ToleranceParams();
  m_shownHistogram.clear();
}

void Legend::computeDynamicData(const Kyb::StageIdentifier& stage, const FigureTokenInterface* tokens)
{
  resetShownData();
  switch (m_dataMode)
  {
  case LEGEND_DATA_MODE_ELEMENT:
    gatherFromElements(tokens);
    break;
  case LEGEND_DATA_MODE_3D:
    gatherFrom3D(tokens);
    break;
  case LEGEND_DATA_MODE_MANUAL:
  case LEGEND_DATA_MODE_STORED:
  case LEGEND_DATA_MODE_SNAPSHOT:
    gatherGlobal(tokens);
    break;
  default:
    break;
  }
  computeTicks(true);
  computeLabelVisibility();
  adaptSize();
  AreaBase::computeDynamicData(stage, tokens);
}

void Legend::gatherFromElements(const FigureTokenInterface* tokens)
{
  unsigned int used = 0;
  unsigned int fixedUsed = 0;
  LegendDataAccumulator accumulator;
  HistogramMerge histograms;
  auto take = [this](const SourceData& source) {
    m_dataValid = true;
    m_shownLegend = source.legend;
    m_shownData = source.data;
    m_shownToleranceMode = source.toleranceMode;
    m_shownToleranceParams = source.toleranceParams;
  };
  forEachSource(*this, tokens, [&](const SourceData& source) {
    if (source.mergeable)
    {
      if (used == 0)
        take(source);
      else if (source.toleranceMode != m_shownToleranceMode)
        m_dataValid = false;
    }
    else if (fixedUsed++ == 0)
      take(source);
    else if (source.legend != m_shownLegend || source.data != m_shownData ||
             source.toleranceMode != m_shownToleranceMode || source.toleranceParams != m_shownToleranceParams)
      m_dataValid = false;
    accumulator.add(source.legend, source.data);
    histograms.add(source.histogram);
    ++used;
  });
  if (!m_dataValid)
  {
    resetShownData();
    return;
  }
  if (used > 1 && fixedUsed == 0)
    accumulator.apply(&m_shownLegend, &m_shownData);
  m_shownHistogram = histograms.get();
}

void Legend::gatherFrom3D(const FigureTokenInterface* tokens)
{
  m_dataValid = true;
  m_shownLegend = Kyb::Legend2::ColorMap::getGlobalLegendParams();
  m_shownData = Kyb::Legend2::ColorMap::getGlobalLegendData();
  m_shownToleranceMode = Kyb::Legend2::ColorMap::getToleranceMode();
  m_shownToleranceParams = Kyb::Legend2::ColorMap::getToleranceParams();
  unsigned int answered = 0;
  HistogramMerge histograms;
  forEachSource(*this, tokens, [&](const SourceData& source) {
    ++answered;
    if (!m_dataValid)
      return;
    if (!source.mergeable && (source.legend != m_shownLegend || source.data != m_shownData))
      m_dataValid = false;
    if (source.toleranceMode != m_shownToleranceMode)
      m_dataValid = false;
    histograms.add(source.histogram);
  });
  if (!m_dataValid)
  {
    resetShownData();
    return;
  }
  m_shownHistogram = answered > 0 ? histograms.get() : Kyb::Legend2::ColorMap::getHistogramData();
}

void Legend::gatherGlobal(const FigureTokenInterface* tokens)
{
  m_dataValid = true;
  unsigned int answered = 0;
  bool sourcesToleranceMode = false;
  LegendDataAccumulator accumulator;
  HistogramMerge histograms;
  forEachSource(*this, tokens, [&](const SourceData& source) {
    if (!m_dataValid)
      return;
    if (source.mergeable)
      accumulator.add(source.legend, source.data);
    else if (m_dataMode == LEGEND_DATA_MODE_MANUAL)
      m_dataValid = false;
    if (answered == 0)
      sourcesToleranceMode = source.toleranceMode;
    else if (source.toleranceMode != sourcesToleranceMode)
      m_dataValid = false;
    histograms.add(source.histogram);
    ++answered;
  });
  if (!m_dataValid)
    return;
  const Kyb::Legend2::Legend* legend = nullptr;
  const Kyb::Legend2::Data* data = nullptr;
  getLocalLegendData(&legend, &data);
  m_shownLegend = *legend;
  m_shownData = *data;
  if (accumulator.getCount() > 0)
    accumulator.apply(&m_shownLegend, &m_shownData);
  bool localToleranceMode = false;
  const Kyb::Legend2::ToleranceParams* params = nullptr;
  getLocalToleranceParams(&localToleranceMode, &params);
  m_shownToleranceMode = answered > 0 ? sourcesToleranceMode : localToleranceMode;
  m_shownToleranceParams = *params;
  m_shownHistogram = answered > 0 ? histograms.get() : getLocalHistogramData();
}

void Legend::adaptSize()
{
  Kyb::BaVec2d<double> size = getSize();
  const Kyb::BaVec2d<double> minimum = getMinimumSize();
  if (getAutoSize())
  {
    const Kyb::BaVec2d<double> drawing = getDrawingSize();
    if (drawing.y < drawing.x)
      size.y = minimum.y;
    else
      size.x = minimum.x;
  }
  size.x = std::max(size.x, minimum.x);
  size.y = std::max(size.y, minimum.y);
  const Kyb::BaVec2d<double> change = size - getSize();
  if (std::fabs(change.x) <= 1e-50 && std::fabs(change.y) <= 1e-50)
    return;
  auto shift = [](Kyb::Alignment_t alignment, double delta) {
    if (alignment == Kyb::ALIGN_BEGIN)
      return delta / 2.0;
    if (alignment == Kyb::ALIGN_END)
      return -delta / 2.0;
    return 0.0;
  };
  const Kyb::BaVec2d<double> origin =
      getOrigin() + Kyb::BaVec2d<double>(shift(getPivotAlignmentX(), change.x), shift(getPivotAlignmentY(), change.y));
  setSize(size);
  setOrigin(origin);
  computeTicks(true);
  computeLabelVisibility();
}

void Legend::save(Kyb::IO::OutStream& stream, int arg1, int arg2) const
{
  const Kyb::Legend2::Legend* legend = nullptr;
  const Kyb::Legend2::Data* data = nullptr;
  getLocalLegendData(&legend, &data);
  bool showTolerances = false;
  const Kyb::Legend2::ToleranceParams* params = nullptr;
  getLocalToleranceParams(&showTolerances, &params);
  // Unlike the other elements, the legend's own block precedes the element base.
  stream.beginBlock(Kyb::IO::Stream::blockSize(BLOCK_BYTES), BLOCK_VERSION);
  stream.writeUInt(m_dataMode);
  stream.writeBool(m_equalSizedBlocks);
  stream.writeDouble(m_barWidth);
  stream.writeBool(m_showHistogram);
  stream.writeBool(showTolerances);
  stream.endBlock();
  AreaBase::save(stream, arg1, arg2);
  m_tickBoxStyle.save(stream);
  m_tickStyle.save(stream);
  legend->save(&stream);
  data->save(&stream);
  params->save(&stream);
  getLocalHistogramData().save(&stream);
}

void Legend::load(Kyb::IO::InStream& stream, int arg1, int arg2)
{
  updateInternalFromLocal();
  std::uint32_t version = 0;
  StreamSupport::wrapStreamErrors("Figure_Legend_err", "cannot load figure legend: %1", [&] {
    stream.openBlock();
    version = stream.getBlockVersion();
    if (version > BLOCK_VERSION)
      StreamSupport::throwWrongBlockVersion();
    if (version >= 5)
      stream.readUInt(&m_dataMode);
    else
    {
      bool useDataFromElement = false;
      stream.readBool(&useDataFromElement);
      m_dataMode = useDataFromElement ? LEGEND_DATA_MODE_ELEMENT : LEGEND_DATA_MODE_MANUAL;
    }
    if (version == 1)
    {
      QString oldTitle;
      stream.readString(&oldTitle);
    }
    m_equalSizedBlocks = false;
    if (version >= 4)
      stream.readBool(&m_equalSizedBlocks);
    stream.readDouble(&m_barWidth);
    m_showHistogram = false;
    m_storedShowTolerances = false;
    if (version >= 7)
    {
      stream.readBool(&m_showHistogram);
      stream.readBool(&m_storedShowTolerances);
    }
    m_legacyLayout = version < 6;
    stream.closeBlock();
  });
  AreaBase::load(stream, arg1, arg2);
  if (version == 1)
  {
    Axis oldAxis(Axis::Type(3));
    oldAxis.load(stream);
  }
  m_tickBoxStyle.load(stream);
  if (version >= 3)
    m_tickStyle.load(stream);
  if (version >= 2)
  {
    m_storedLegend.load(&stream);
    m_storedData.load(&stream);
  }
  m_storedToleranceParams = Kyb::Legend2::ToleranceParams();
  m_storedHistogram.clear();
  if (version >= 7)
  {
    m_storedToleranceParams.load(&stream);
    m_storedHistogram.load(&stream);
  }
  updateLocalFromInternal();
  invalidate();
}

std::ostream& Legend::saveToStream(std::ostream& out) const
{
  const Kyb::Legend2::Legend* legend = nullptr;
  const Kyb::Legend2::Data* data = nullptr;
  getLocalLegendData(&legend, &data);
  bool showTolerances = false;
  const Kyb::Legend2::ToleranceParams* params = nullptr;
  getLocalToleranceParams(&showTolerances, &params);
  out << TEXT_VERSION << ' ' << m_dataMode << ' ' << (m_equalSizedBlocks ? 1 : 0) << ' ';
  StreamSupport::writeNumber(out, m_barWidth);
  out << ' ' << (m_showHistogram ? 1 : 0) << ' ' << m_tickBoxStyle << ' ' << m_tickStyle << ' ' << *legend << ' '
      << *data << ' ' << (showTolerances ? 1 : 0) << ' ' << *params << ' ' << getLocalHistogramData() << ' ';
  return AreaBase::saveToStream(out);
}

std::istream& Legend::loadFromStream(std::istream& in)
{
  updateInternalFromLocal();
  std::uint32_t version = 0;
  in >> version;
  if (in && version > TEXT_VERSION)
    StreamSupport::throwWrongBlockVersion();
  if (in)
  {
    m_legacyLayout = version <= 1;
    if (version == 0)
      in.setstate(std::ios::failbit);
    else
    {
      int equal = 0;
      int showHistogram = 0;
      in >> m_dataMode >> equal >> m_barWidth;
      if (version == 3)
        in >> showHistogram;
      in >> m_tickBoxStyle >> m_tickStyle >> m_storedLegend >> m_storedData;
      m_equalSizedBlocks = equal != 0;
      m_showHistogram = showHistogram != 0;
      m_storedShowTolerances = false;
      m_storedToleranceParams = Kyb::Legend2::ToleranceParams();
      m_storedHistogram.clear();
      if (version == 3)
      {
        int showTolerances = 0;
        in >> showTolerances >> m_storedToleranceParams >> m_storedHistogram;
        m_storedShowTolerances = showTolerances != 0;
      }
      updateLocalFromInternal();
    }
  }
  invalidate();
  return AreaBase::loadFromStream(in);
}

QString Legend::getParameterString() const
{
  return getParameterString(true);
}

QString Legend::getParameterString(bool withData) const
{
  const Kyb::Legend2::Legend* legend = nullptr;
  const Kyb::Legend2::Data* data = nullptr;
  getLocalLegendData(&legend, &data);
  bool showTolerances = false;
  const Kyb::Legend2::ToleranceParams* params = nullptr;
  getLocalToleranceParams(&showTolerances, &params);
  QString text = AreaBase::getParameterString();
  if (m_dataMode <= LEGEND_DATA_MODE_MANUAL)
    text += Kyb::Parse::createString(PARAM_LEGEND_DATA_MODE, modeWord(m_dataMode));
  text += Kyb::Parse::createBool(PARAM_EQUAL_SIZED_BLOCKS, m_equalSizedBlocks);
  text += Kyb::Parse::createDouble(PARAM_BAR_WIDTH, m_barWidth);
  text += m_tickBoxStyle.getParameterString(PARAM_TICK_BOX);
  text += m_tickStyle.getParameterString(PARAM_TICK_LINE);
  text += legend->getParameterString();
  if (withData)
    text += data->getParameterString();
  text += params->getParameterString();
  if (withData)
    text += Kyb::Parse::createBool(PARAM_SHOW_TOLERANCES, showTolerances);
  text += Kyb::Parse::createBool(PARAM_SHOW_HISTOGRAM, m_showHistogram);
  return text;
}

template <typename Parser>
void Legend::readSettingParameters(QString& parameters)
{
  if (Parser::parameterExists(parameters, PARAM_LEGEND_DATA_MODE))
    setLegendDataMode(modeFromWord(Parser::getString(parameters, PARAM_LEGEND_DATA_MODE)));
  // Read after the mode word, so that the older flag wins.
  if (Parser::parameterExists(parameters, PARAM_USE_DATA_FROM_ELEMENT))
    setLegendDataMode(Parser::getBool(parameters, PARAM_USE_DATA_FROM_ELEMENT) ? LEGEND_DATA_MODE_ELEMENT
                                                                               : LEGEND_DATA_MODE_MANUAL);
  if (Parser::parameterExists(parameters, PARAM_EQUAL_SIZED_BLOCKS))
    setEqualSizedBlocks(Parser::getBool(parameters, PARAM_EQUAL_SIZED_BLOCKS));
  if (Parser::parameterExists(parameters, PARAM_BAR_WIDTH))
    setBarWidth(Parser::getDouble(parameters, PARAM_BAR_WIDTH, 0.0, DBL_MAX));
}

void Legend::createFromParameterString(QString& parameters)
{
  updateInternalFromLocal();
  AreaBase::createFromParameterString(parameters);
  readSettingParameters<Kyb::Parse>(parameters);
  m_tickBoxStyle.createFromParameterString(parameters, PARAM_TICK_BOX);
  m_tickStyle.createFromParameterString(parameters, PARAM_TICK_LINE);
  m_storedLegend.createFromParameterString(parameters);
  m_storedData.createFromParameterString(parameters);
  m_storedToleranceParams.createFromParameterString(parameters);
  if (Kyb::Parse::parameterExists(parameters, PARAM_SHOW_TOLERANCES))
    m_storedShowTolerances = Kyb::Parse::getBool(parameters, PARAM_SHOW_TOLERANCES);
  if (Kyb::Parse::parameterExists(parameters, PARAM_SHOW_HISTOGRAM))
    setShowHistogram(Kyb::Parse::getBool(parameters, PARAM_SHOW_HISTOGRAM));
  updateLocalFromInternal();
  invalidate();
}

void Legend::createFromV541ParameterString(QString& parameters)
{
  updateInternalFromLocal();
  Element::createFromV541ParameterString(parameters);
  readSettingParameters<Kyb::V541Parser>(parameters);
  m_tickBoxStyle.createFromV541ParameterString(parameters, PARAM_TICK_BOX);
  m_tickStyle.createFromV541ParameterString(parameters, PARAM_TICK_LINE);
  m_storedLegend.createFromV541ParameterString(parameters);
  m_storedData.createFromV541ParameterString(parameters);
  m_showHistogram = false;
  m_storedShowTolerances = false;
  updateLocalFromInternal();
  invalidate();
}

} // namespace Kyb::Fig2
