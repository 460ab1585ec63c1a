#include "KybCALCalibration.h"
#include "KybCALScaleBar.h"
#include "KybCALTokenInterfaces.h"
#include "cal_member_link.h"
#include "cal_member_tokens.h"

#include "kyb_error.h"
#include "kyb_script_object_kinds.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

namespace Kyb::Cal
{
namespace
{
constexpr char CONTEXT[] = "CalScaleBar_Export";

enum Key : int
{
  KEY_SELECTED = 0,
  KEY_CID1,
  KEY_CID2,
  KEY_TEMPERATURE,
  KEY_EC,
  KEY_HC,
  KEY_UID1,
  KEY_UID2,
  KEY_DC,
  KEY_NL,
  KEY_CL,
  KEY_L,
  KEY_DL,
  KEY_W,
  KEY_NUM_POINTS,
  KEY_PC1,
  KEY_PC2,
  KEY_POS1,
  KEY_POS2,
  KEY_ID1,
  KEY_ID2,
  KEY_N,
  KEY_STATUS,
  KEY_T
};

constexpr const char* KEY_NAMES[] = {"cid1", "cid2", "temperature", "ec",  "hc", "uid1",       "uid2", "dc",
                                     "nl",   "cl",   "l",           "dl",  "w",  "num_points", "pc1",  "pc2",
                                     "pos1", "pos2", "id1",         "id2", "n",  "status",     "t"};

// Which bars list a whole-bar token.
enum Lists
{
  BOTH,
  WITH_TABLE,
  WITHOUT_TABLE
};

struct WholeBarRow
{
  CalNS::TokenRow row;
  Lists lists;
};

constexpr WholeBarRow WHOLE_BAR_ROWS[] = {
    {{"n", TokenInfo::CAT_INFO, TokenInfo::TYPE_STRING, "scale bar name"}, BOTH},
    {{"t", TokenInfo::CAT_INFO, TokenInfo::TYPE_STRING, "scale bar type"}, WITHOUT_TABLE},
    {{"status", TokenInfo::CAT_INFO, TokenInfo::TYPE_STRING, "status"}, BOTH},
    {{"1.0cid1", TokenInfo::CAT_INFO, TokenInfo::TYPE_DOUBLE, "coded id 1"}, BOTH},
    {{"1.0cid2", TokenInfo::CAT_INFO, TokenInfo::TYPE_DOUBLE, "coded id 2"}, BOTH},
    {{"1.0uid1", TokenInfo::CAT_INFO, TokenInfo::TYPE_DOUBLE, "uncoded id 1"}, WITHOUT_TABLE},
    {{"1.0uid2", TokenInfo::CAT_INFO, TokenInfo::TYPE_DOUBLE, "uncoded id 2"}, WITHOUT_TABLE},
    {{"<pdp=+2>nl", TokenInfo::CAT_NOMINAL, TokenInfo::TYPE_LENGTH, "nominal length"}, WITHOUT_TABLE},
    {{"<pdp=+2>cl", TokenInfo::CAT_RESULTS, TokenInfo::TYPE_LENGTH, "temp. corrected length"}, WITHOUT_TABLE},
    {{"<pdp=+2>l", TokenInfo::CAT_ACTUAL, TokenInfo::TYPE_LENGTH, "actual length"}, WITHOUT_TABLE},
    {{"<pdp=+2>dl", TokenInfo::CAT_RESULTS, TokenInfo::TYPE_LENGTH, "deviation"}, WITHOUT_TABLE},
    {{"1.4w", TokenInfo::CAT_RESULTS, TokenInfo::TYPE_DOUBLE, "weight"}, WITHOUT_TABLE},
    {{"temperature", TokenInfo::CAT_INFO, TokenInfo::TYPE_TEMPERATURE, "certification temperature"}, BOTH},
    {{"1.2ec", TokenInfo::CAT_INFO, TokenInfo::TYPE_DOUBLE, "expansion coefficient"}, BOTH},
    {{"pc1", TokenInfo::CAT_INFO, TokenInfo::TYPE_LENGTH, "position coded 1"}, WITH_TABLE},
    {{"pc2", TokenInfo::CAT_INFO, TokenInfo::TYPE_LENGTH, "position coded 2"}, WITH_TABLE},
    {{"dc", TokenInfo::CAT_INFO, TokenInfo::TYPE_LENGTH, "distance coded uncoded"}, WITHOUT_TABLE},
    {{"hc", TokenInfo::CAT_INFO, TokenInfo::TYPE_LENGTH, "coded points height"}, BOTH},
    {{"1.0num_points", TokenInfo::CAT_INFO, TokenInfo::TYPE_DOUBLE, "number of scale bar points"}, WITH_TABLE},
};

constexpr CalNS::TokenRow INDEXED_ROWS[] = {
    {"1.0pos1", TokenInfo::CAT_ACTUAL, TokenInfo::TYPE_DOUBLE, "first scalebar point position"},
    {"1.0id1", TokenInfo::CAT_INFO, TokenInfo::TYPE_DOUBLE, "first point id"},
    {"1.0pos2", TokenInfo::CAT_ACTUAL, TokenInfo::TYPE_DOUBLE, "second scalebar point position"},
    {"1.0id2", TokenInfo::CAT_INFO, TokenInfo::TYPE_DOUBLE, "second point id"},
    {"<pdp=+2>nl", TokenInfo::CAT_NOMINAL, TokenInfo::TYPE_LENGTH, "nominal length"},
    {"<pdp=+2>cl", TokenInfo::CAT_NOMINAL, TokenInfo::TYPE_LENGTH, "temp. corrected length"},
    {"<pdp=+2>l", TokenInfo::CAT_ACTUAL, TokenInfo::TYPE_LENGTH, "actual length"},
    {"<pdp=+2>dl", TokenInfo::CAT_RESULTS, TokenInfo::TYPE_LENGTH, "deviation"},
    {"1.4w", TokenInfo::CAT_RESULTS, TokenInfo::TYPE_DOUBLE, "weight"},
};

CalNS::KeyTable& keyTable()
{
  static CalNS::KeyTable table;
  return table;
}

constexpr std::size_t entriesFor(unsigned int rows)
{
  return std::size_t(rows) * (std::size_t(rows) + 1) / 2;
}

bool isCertified(const ScaleBar::DistanceEntry& entry)
{
  return entry.value >= 0.0 && entry.weight >= 0.0;
}

// The token view: an uncoded bar answers per distance unless it is the plain
// symmetric two-mark bar, which is answered as a whole.
bool hasDistanceTable(const ScaleBar& bar)
{
  return bar.getType() == ScaleBar::UNCODED && !(bar.isSymetric() && bar.getNumberOfPoints() == 2);
}
} // namespace

// ---------------------------------------------------------------------------
ScaleBar::ScaleBar()
{
  resizeTable(1);
  createScriptObject();
}

ScaleBar::ScaleBar(const QString& name, int coded1, int coded2, double nominalLength, double weight, double expCoeff,
                   double temperature)
    : m_name(name),
      m_coded1(coded1),
      m_coded2(coded2),
      m_blocked(false),
      m_temperature(temperature),
      m_expCoeff(expCoeff),
      m_symUncodedDistance(0.0),
      m_codedPosition2(nominalLength)
{
  resizeTable(1);
  m_table[0].value = nominalLength;
  m_table[0].weight = weight;
  createScriptObject();
}

ScaleBar::ScaleBar(const QString& name, int coded1, int coded2, double codedHeight, double symUncodedDistance,
                   unsigned int numberOfPoints, double expCoeff, double temperature)
    : m_name(name),
      m_type(UNCODED),
      m_coded1(coded1),
      m_coded2(coded2),
      m_temperature(temperature),
      m_expCoeff(expCoeff),
      m_symUncodedDistance(symUncodedDistance),
      m_codedHeight(codedHeight)
{
  if (numberOfPoints < 2)
    KYB_PROG_ERROR("Unkodierte Maßstäbe müssen min. 2 Punkte haben");
  resizeTable(numberOfPoints - 1);
  m_pointIds.assign(numberOfPoints, -1);
  createScriptObject();
}

ScaleBar::ScaleBar(const ScaleBar& other)
    : TObject(other),
      m_name(other.m_name),
      m_type(other.m_type),
      m_coded1(other.m_coded1),
      m_coded2(other.m_coded2),
      m_blocked(other.m_blocked),
      m_selected(other.m_selected),
      m_temperature(other.m_temperature),
      m_expCoeff(other.m_expCoeff),
      m_rows(other.m_rows),
      m_table(other.m_table),
      m_pointIds(other.m_pointIds),
      m_symmetric(other.m_symmetric),
      m_symUncodedDistance(other.m_symUncodedDistance),
      m_codedPosition2(other.m_codedPosition2),
      m_codedHeight(other.m_codedHeight),
      m_copyFrom(&other),
      m_copyFromSequence(other.m_creationSequence)
{
  createScriptObject();
}

ScaleBar& ScaleBar::operator=(const ScaleBar& other)
{
  if (this == &other)
    return *this;
  m_type = other.m_type;
  m_coded1 = other.m_coded1;
  m_coded2 = other.m_coded2;
  m_blocked = other.m_blocked;
  m_selected = other.m_selected;
  m_temperature = other.m_temperature;
  m_expCoeff = other.m_expCoeff;
  m_rows = other.m_rows;
  m_table = other.m_table;
  m_pointIds = other.m_pointIds;
  m_symmetric = other.m_symmetric;
  m_symUncodedDistance = other.m_symUncodedDistance;
  m_codedPosition2 = other.m_codedPosition2;
  m_codedHeight = other.m_codedHeight;
  m_copyFrom = &other;
  m_copyFromSequence = other.m_creationSequence;
  setName(other.m_name);
  return *this;
}

ScaleBar::~ScaleBar()
{
  deinitializeTObject();
  removeCalibration();
}

void ScaleBar::createScriptObject()
{
  setTokenInterface(new CalNS::ScaleBarTokenInterface(this));
  auto* scriptObject = new SingleElementScriptObject();
  scriptObject->setName(m_name);
  scriptObject->setTObject(this);
  setScriptObject(scriptObject);
}

void ScaleBar::setName(const QString& name)
{
  m_name = name;
  if (getScriptObject())
    getScriptObject()->setName(name);
}

void ScaleBar::resizeTable(unsigned int rows)
{
  if (rows == m_rows)
    return;
  try
  {
    m_table.assign(entriesFor(rows), DistanceEntry{});
    m_rows = rows;
  }
  catch (const std::bad_alloc&)
  {
    m_table.clear();
    m_rows = 0;
    throw;
  }
}

// ---------------------------------------------------------------------------
// The distance table: entry i of row j - 1 holds the pair (i, j), i < j.
namespace
{
std::size_t pairPosition(unsigned int rows, unsigned int i, unsigned int j)
{
  if (i > j)
    std::swap(i, j);
  if (i == j || j > rows)
    KYB_PROG_ERROR("bad scale bar index");
  return entriesFor(j - 1) + i;
}
} // namespace

double ScaleBar::getValue() const
{
  return m_rows == 0 ? -1.0 : m_table[entriesFor(m_rows - 1)].value;
}

void ScaleBar::setValue(double value)
{
  if (m_rows > 0)
    m_table[entriesFor(m_rows - 1)].value = value;
}

double ScaleBar::getWeight() const
{
  return m_rows == 0 ? -1.0 : m_table[entriesFor(m_rows - 1)].weight;
}

void ScaleBar::setWeight(double weight)
{
  if (m_rows > 0)
    m_table[entriesFor(m_rows - 1)].weight = weight;
}

double ScaleBar::getError() const
{
  return m_rows == 0 ? 0.0 : m_table[entriesFor(m_rows - 1)].error;
}

void ScaleBar::setError(double error)
{
  if (m_rows > 0)
    m_table[entriesFor(m_rows - 1)].error = error;
}

double ScaleBar::getValue(unsigned int i, unsigned int j) const
{
  return m_table[pairPosition(m_rows, i, j)].value;
}

void ScaleBar::setValue(unsigned int i, unsigned int j, double value)
{
  m_table[pairPosition(m_rows, i, j)].value = value;
}

double ScaleBar::getWeight(unsigned int i, unsigned int j) const
{
  return m_table[pairPosition(m_rows, i, j)].weight;
}

void ScaleBar::setWeight(unsigned int i, unsigned int j, double weight)
{
  m_table[pairPosition(m_rows, i, j)].weight = weight;
}

double ScaleBar::getError(unsigned int i, unsigned int j) const
{
  return m_table[pairPosition(m_rows, i, j)].error;
}

void ScaleBar::setError(unsigned int i, unsigned int j, double error)
{
  m_table[pairPosition(m_rows, i, j)].error = error;
}

bool ScaleBar::isSelected(unsigned int i, unsigned int j) const
{
  return m_table[pairPosition(m_rows, i, j)].selected;
}

void ScaleBar::setSelected(unsigned int i, unsigned int j, bool selected)
{
  m_table[pairPosition(m_rows, i, j)].selected = selected;
}

double ScaleBar::correctTemperature(double length, double temperature) const
{
  return length + (temperature - m_temperature) * length * m_expCoeff / 1000000.0;
}

int ScaleBar::getId(unsigned int index) const
{
  if (index >= m_pointIds.size())
    KYB_PROG_ERROR("bad scale bar index");
  return m_pointIds[index];
}

void ScaleBar::setId(unsigned int index, int id)
{
  if (index >= m_pointIds.size())
    KYB_PROG_ERROR("bad scale bar index");
  m_pointIds[index] = id;
}

double ScaleBar::getPointPos(unsigned int index) const
{
  if (index == 0)
    return 0.0;
  const double value = getValue(0, index);
  return value >= 0.0 ? value : std::numeric_limits<double>::max();
}

void ScaleBar::setPointPos(unsigned int index, double position)
{
  if (index == 0)
    KYB_PROG_ERROR("Punkt 0 ist immer an Position 0");
  DistanceEntry& entry = m_table[pairPosition(m_rows, 0, index)];
  if (!(entry.weight >= 0.0))
    entry.value = position;
}

bool ScaleBar::getOutermostValidPoints(unsigned int* first, unsigned int* last) const
{
  const auto valid = [](int id) { return id >= 0; };
  const auto low = std::find_if(m_pointIds.begin(), m_pointIds.end(), valid);
  const auto high = std::find_if(m_pointIds.rbegin(), m_pointIds.rend(), valid);
  if (low == m_pointIds.end())
    return false;
  const auto lowIndex = static_cast<unsigned int>(low - m_pointIds.begin());
  const auto highIndex = static_cast<unsigned int>(m_pointIds.rend() - high - 1);
  if (lowIndex >= highIndex)
    return false;
  *first = lowIndex;
  *last = highIndex;
  return true;
}

unsigned int ScaleBar::getNumberOfIdentifiedValues() const
{
  const auto identified =
      static_cast<unsigned int>(std::count_if(m_pointIds.begin(), m_pointIds.end(), [](int id) { return id >= 0; }));
  return identified < 2 ? 0 : identified * (identified - 1) / 2;
}

unsigned int ScaleBar::getNumberOfVDIIndices() const
{
  if (m_type == CODED)
    return 0;
  return static_cast<unsigned int>(std::count_if(m_table.begin(), m_table.end(), isCertified));
}

bool ScaleBar::getVDIIndex(unsigned int n, unsigned int* i, unsigned int* j) const
{
  if (m_type == CODED)
    return false;
  const unsigned int marks = m_rows + 1;
  for (unsigned int first = 0; first < marks; ++first)
    for (unsigned int second = first + 1; second < marks; ++second)
      if (isCertified(m_table[pairPosition(m_rows, first, second)]) && n-- == 0)
      {
        *i = first;
        *j = second;
        return true;
      }
  return false;
}

void ScaleBar::resetAllErrors()
{
  for (DistanceEntry& entry : m_table)
    entry.error = 0.0;
}

void ScaleBar::setType(ScaleBar_t type)
{
  if (type == m_type)
    return;
  if (type == UNCODED)
  {
    m_pointIds.assign(2, -1);
    m_type = UNCODED;
    return;
  }
  if (m_rows > 1)
  {
    DistanceEntry whole;
    whole.value = getValue();
    whole.weight = getWeight();
    m_table.assign(1, whole);
    m_rows = 1;
  }
  else if (m_rows == 0)
    resizeTable(1);
  m_pointIds.clear();
  m_type = CODED;
}

void ScaleBar::setNumberOfPoints(unsigned int n)
{
  if (m_type == CODED)
    KYB_PROG_ERROR("Es gibt genau 2 Punkte und die sind kodiert!");
  if (n < 2)
    KYB_PROG_ERROR("mindestens 2 unkodierte Punkte nötig");
  const std::vector<DistanceEntry> old = m_table;
  const unsigned int oldRows = m_rows;
  const unsigned int kept = std::min(oldRows + 1, n);
  m_rows = 0;
  resizeTable(n - 1);
  for (unsigned int j = 1; j < kept; ++j)
    for (unsigned int i = 0; i < j; ++i)
      m_table[pairPosition(m_rows, i, j)] = old[pairPosition(oldRows, i, j)];
  m_pointIds.assign(n, -1);
  m_blocked = true;
}

void ScaleBar::setSymUncodedDistance(double distance)
{
  m_symmetric = true;
  m_symUncodedDistance = distance;
}

void ScaleBar::setCodedPositions(double p1, double p2)
{
  m_symmetric = false;
  m_symUncodedDistance = p1;
  m_codedPosition2 = p2;
}

// ---------------------------------------------------------------------------
void ScaleBar::setCalibration(Calibration* calibration)
{
  CalNS::linkToCalibration(this, m_calibration, calibration, calibration && calibration->scaleBarExists(this),
                           &Calibration::addScaleBar);
}

void ScaleBar::removeCalibration()
{
  CalNS::unlinkFromCalibration(this, m_calibration, &Calibration::scaleBarExists, &Calibration::releaseScaleBar);
}

void Calibration::addScaleBar(ScaleBar* bar)
{
  CalNS::insertAndLink(this, m_scaleBars, bar);
  if (bar->getScriptObject())
    bar->getScriptObject()->setParent(m_scaleBarsSO);
}

ScaleBar* Calibration::releaseScaleBar(ScaleBar* bar)
{
  CalNS::eraseAndUnlink(m_scaleBars, bar);
  if (bar->getScriptObject())
    bar->getScriptObject()->setParent(nullptr);
  return bar;
}

bool Calibration::scaleBarExists(const ScaleBar* bar) const
{
  return m_scaleBars.find(bar) != m_scaleBars.end();
}

unsigned int Calibration::blockInvalidScaleBars()
{
  unsigned int blocked = 0;
  for (ScaleBar* bar : m_scaleBars)
  {
    if (bar->isBlocked())
      continue;
    bool invalid = !objectPointExists(bar->getCoded1()) || !objectPointExists(bar->getCoded2());
    if (!invalid && bar->getType() == ScaleBar::UNCODED)
      for (unsigned int k = 0; k < bar->getNumberOfPoints() && !invalid; ++k)
        invalid = bar->getId(k) >= 0 && !objectPointExists(bar->getId(k));
    if (invalid)
    {
      bar->setBlocked(true);
      ++blocked;
    }
  }
  return blocked;
}

// ---------------------------------------------------------------------------
void ScaleBar::getAllElementTokens(std::vector<TokenInfo>* tokens, bool distanceTable)
{
  tokens->push_back(TokenInfo::getSelectedInfo());
  const Lists skipped = distanceTable ? WITHOUT_TABLE : WITH_TABLE;
  for (const WholeBarRow& row : WHOLE_BAR_ROWS)
    if (row.lists != skipped)
      tokens->push_back(CalNS::makeToken(CONTEXT, row.row, false));
}

void ScaleBar::getAllElementTokensWithIndex(std::vector<TokenInfo>* tokens, bool distanceTable)
{
  if (!distanceTable)
    return;
  for (const CalNS::TokenRow& row : INDEXED_ROWS)
    tokens->push_back(CalNS::makeToken(CONTEXT, row, true));
}

namespace CalNS
{
namespace
{
// Distance between the object points of two ids, when both exist.
bool objectDistance(const Calibration* calibration, int id1, int id2, double* distance)
{
  if (!calibration)
    return false;
  const auto a = calibration->findObjectPoint(id1);
  const auto b = calibration->findObjectPoint(id2);
  if (a == calibration->getObjectPointEnd() || b == calibration->getObjectPointEnd())
    return false;
  *distance = (a->second.position - b->second.position).length();
  return true;
}

Value correctedLength(const ScaleBar& bar, double length)
{
  const Calibration* calibration = bar.getCalibration();
  if (!calibration)
    return Value::INVALID;
  return lengthValue(bar.correctTemperature(length, calibration->getMeasurementTemperature()));
}

Value measuredLength(const ScaleBar& bar, int id1, int id2)
{
  double distance = 0.0;
  return objectDistance(bar.getCalibration(), id1, id2, &distance) ? lengthValue(distance) : Value::INVALID;
}

// Answers of one certified pair (i, j).
Value pairValue(const ScaleBar& bar, int key, unsigned int i, unsigned int j)
{
  switch (key)
  {
  case KEY_SELECTED:
    return TokenInfo::getSelectedValue(bar.isSelected(i, j));
  case KEY_NL:
    return lengthValue(bar.getValue(i, j));
  case KEY_CL:
    return correctedLength(bar, bar.getValue(i, j));
  case KEY_L:
    return measuredLength(bar, bar.getId(i), bar.getId(j));
  case KEY_DL:
    return lengthValue(bar.getError(i, j));
  case KEY_W:
    return plainValue(bar.getWeight(i, j));
  case KEY_POS1:
    return Value(i);
  case KEY_POS2:
    return Value(j);
  case KEY_ID1:
    return Value(bar.getId(i));
  case KEY_ID2:
    return Value(bar.getId(j));
  default:
    return Value::INVALID;
  }
}

// Answers without an index; whole-bar distances only for bars without a table.
Value barValue(const ScaleBar& bar, int key)
{
  const bool table = hasDistanceTable(bar);
  const bool uncoded = bar.getType() == ScaleBar::UNCODED;
  switch (key)
  {
  case KEY_SELECTED:
    return TokenInfo::getSelectedValue(bar.isSelected());
  case KEY_CID1:
    return Value(bar.getCoded1());
  case KEY_CID2:
    return Value(bar.getCoded2());
  case KEY_TEMPERATURE:
    return Value(bar.getTemperature(), &uTemp);
  case KEY_EC:
    return plainValue(bar.getExpCoeff());
  case KEY_N:
    return Value(bar.getName());
  case KEY_STATUS:
    return bar.isBlocked() ? translatedValue(CONTEXT, "blocked", "blocked scale bar")
                           : translatedValue(CONTEXT, "used", "used scale bar");
  case KEY_T:
    return uncoded ? translatedValue(CONTEXT, "uncoded", "uncoded scale bar")
                   : translatedValue(CONTEXT, "coded", "coded scale bar");
  case KEY_HC:
    return uncoded ? lengthValue(bar.getCodedHeight()) : Value::INVALID;
  default:
    break;
  }
  if (table)
  {
    switch (key)
    {
    case KEY_NUM_POINTS:
      return Value(bar.getNumberOfPoints());
    case KEY_PC1:
      return lengthValue(bar.getCodedPosition1());
    case KEY_PC2:
      return lengthValue(bar.getCodedPosition2());
    default:
      return Value::INVALID;
    }
  }
  switch (key)
  {
  case KEY_UID1:
    return uncoded ? Value(bar.getId(0)) : Value::INVALID;
  case KEY_UID2:
    return uncoded ? Value(bar.getId(1)) : Value::INVALID;
  case KEY_DC:
    return uncoded ? lengthValue(bar.getSymUncodedDistance()) : Value::INVALID;
  case KEY_NL:
    return lengthValue(bar.getValue());
  case KEY_CL:
    return correctedLength(bar, bar.getValue());
  case KEY_L:
    return uncoded ? measuredLength(bar, bar.getId(0), bar.getId(1))
                   : measuredLength(bar, bar.getCoded1(), bar.getCoded2());
  case KEY_DL:
    return lengthValue(bar.getError());
  case KEY_W:
    return plainValue(bar.getWeight());
  default:
    return Value::INVALID;
  }
}
} // namespace

ScaleBarTokenInterface::ScaleBarTokenInterface(const ScaleBar* bar) : m_bar(bar) {}

ScaleBarTokenInterface::~ScaleBarTokenInterface() = default;

void ScaleBarTokenInterface::fillNameTable()
{
  KeyTable& table = keyTable();
  table.clear();
  table[QString::fromLatin1(TokenInfo::TOKEN_SELECTED)] = KEY_SELECTED;
  int code = KEY_CID1;
  for (const char* name : KEY_NAMES)
    table[QString::fromLatin1(name)] = code++;
}

void ScaleBarTokenInterface::getTokens(std::vector<TokenInfo>* tokens) const
{
  const bool table = hasDistanceTable(*m_bar);
  ScaleBar::getAllElementTokens(tokens, table);
  ScaleBar::getAllElementTokensWithIndex(tokens, table);
}

Value ScaleBarTokenInterface::getValue(QString name, const IndexIdentifier& index, const StageIdentifier& stage) const
{
  const int key = findKey(keyTable(), name);
  if (key < 0)
    return Value::UNKNOWN;
  if (!isNoStage(stage))
    return Value::INVALID;
  if (index == IndexIdentifier::NO_INDEX)
    return barValue(*m_bar, key);
  unsigned int position = 0;
  unsigned int i = 0;
  unsigned int j = 0;
  if (!hasDistanceTable(*m_bar) || !indexBelow(index, m_bar->getNumberOfVDIIndices(), &position) ||
      !m_bar->getVDIIndex(position, &i, &j))
    return Value::INVALID;
  return pairValue(*m_bar, key, i, j);
}
} // namespace CalNS
} // namespace Kyb::Cal
