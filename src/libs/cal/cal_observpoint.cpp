#include "KybCALCalibration.h"
#include "KybCALObservPoint.h"
#include "KybCALTokenInterfaces.h"
#include "cal_member_tokens.h"

#include "kyb_error.h"

#include <iterator>

namespace Kyb::Cal
{
namespace
{
constexpr char CONTEXT[] = "CalObservPoint_Export";

enum Key : int
{
  KEY_SELECTED = 0,
  KEY_ID = 1,
  KEY_NX = 2,
  KEY_NY = 3,
  KEY_NZ = 4,
  KEY_D = 5,
  KEY_DX = 6,
  KEY_DY = 7,
  KEY_DZ = 8,
  KEY_WX = 9,
  KEY_WY = 10,
  KEY_WZ = 11,
  KEY_X = 12,
  KEY_Y = 13,
  KEY_Z = 14,
  KEY_STATUS = 15,
  KEY_DIR = 16
};

using CalNS::TokenRow;
constexpr TokenRow ROWS[] = {
    {"1.0id", TokenInfo::CAT_INFO, TokenInfo::TYPE_DOUBLE, "point id"},
    {"1.0status", TokenInfo::CAT_INFO, TokenInfo::TYPE_STRING, "status"},
    {"1.0dir", TokenInfo::CAT_INFO, TokenInfo::TYPE_STRING, "used coordinates"},
    {"nx", TokenInfo::CAT_NOMINAL, TokenInfo::TYPE_LENGTH, "nominal x coordinate"},
    {"ny", TokenInfo::CAT_NOMINAL, TokenInfo::TYPE_LENGTH, "nominal y coordinate"},
    {"nz", TokenInfo::CAT_NOMINAL, TokenInfo::TYPE_LENGTH, "nominal z coordinate"},
    {"x", TokenInfo::CAT_ACTUAL, TokenInfo::TYPE_LENGTH, "actual x coordinate"},
    {"y", TokenInfo::CAT_ACTUAL, TokenInfo::TYPE_LENGTH, "actual y coordinate"},
    {"z", TokenInfo::CAT_ACTUAL, TokenInfo::TYPE_LENGTH, "actual z coordinate"},
    {"d", TokenInfo::CAT_RESULTS, TokenInfo::TYPE_LENGTH, "deviation"},
    {"dx", TokenInfo::CAT_RESULTS, TokenInfo::TYPE_LENGTH, "deviation x"},
    {"dy", TokenInfo::CAT_RESULTS, TokenInfo::TYPE_LENGTH, "deviation y"},
    {"dz", TokenInfo::CAT_RESULTS, TokenInfo::TYPE_LENGTH, "deviation z"},
    {"1.2wx", TokenInfo::CAT_ACTUAL, TokenInfo::TYPE_DOUBLE, "weight x"},
    {"1.2wy", TokenInfo::CAT_ACTUAL, TokenInfo::TYPE_DOUBLE, "weight y"},
    {"1.2wz", TokenInfo::CAT_ACTUAL, TokenInfo::TYPE_DOUBLE, "weight z"},
};

CalNS::KeyTable& keyTable()
{
  static CalNS::KeyTable table;
  return table;
}

void appendTokens(std::vector<TokenInfo>* tokens)
{
  TokenInfo selected = TokenInfo::getSelectedInfo();
  selected.has_index = true;
  tokens->push_back(selected);
  for (const TokenRow& row : ROWS)
    tokens->push_back(CalNS::makeToken(CONTEXT, row, true));
}

// Observed directions by the bits X, Y, Z, as key and display text.
Value directionValue(std::uint8_t type)
{
  static const char* const KEYS[8] = {"none", "x", "y", "xy", "z", "xz", "yz", "xyz"};
  static const char* const TEXTS[8] = {"none #observ. point direction#", "x #observ. point direction#",
                                       "y #observ. point direction#",    "xy #observ. point direction#",
                                       "z #observ. point direction#",    "xz #observ. point direction#",
                                       "yz #observ. point direction#",   "xyz #observ. point direction#"};
  const unsigned int bits = type & 7u;
  return CalNS::translatedValue(CONTEXT, KEYS[bits], TEXTS[bits]);
}

Value pointValue(int key, int id, const ObservPoint& point)
{
  switch (key)
  {
  case KEY_SELECTED:
    return TokenInfo::getSelectedValue(point.selected);
  case KEY_ID:
    return Value(id);
  case KEY_STATUS:
    return point.blocked ? CalNS::translatedValue(CONTEXT, "blocked", "blocked observation point")
                         : CalNS::translatedValue(CONTEXT, "used", "used observation point");
  case KEY_DIR:
    return directionValue(point.type);
  case KEY_NX:
    return CalNS::lengthValue(point.coordinates.x);
  case KEY_NY:
    return CalNS::lengthValue(point.coordinates.y);
  case KEY_NZ:
    return CalNS::lengthValue(point.coordinates.z);
  case KEY_X:
    return CalNS::lengthValue(point.coordinates.x - point.deviation.x);
  case KEY_Y:
    return CalNS::lengthValue(point.coordinates.y - point.deviation.y);
  case KEY_Z:
    return CalNS::lengthValue(point.coordinates.z - point.deviation.z);
  case KEY_D:
    return CalNS::lengthValue(point.deviation.length());
  case KEY_DX:
    return CalNS::lengthValue(point.deviation.x);
  case KEY_DY:
    return CalNS::lengthValue(point.deviation.y);
  case KEY_DZ:
    return CalNS::lengthValue(point.deviation.z);
  case KEY_WX:
    return CalNS::plainValue(point.weights.x);
  case KEY_WY:
    return CalNS::plainValue(point.weights.y);
  case KEY_WZ:
    return CalNS::plainValue(point.weights.z);
  default:
    return Value::INVALID;
  }
}
} // namespace

ObservPoint::ObservPoint(unsigned int type, const BaVec3d<double>& coordinates, const BaVec3d<double>& weights,
                         bool blocked)
    : blocked(blocked),
      type(static_cast<std::uint8_t>(type)),
      coordinates(coordinates),
      weights(weights)
{}

void ObservPoint::setObservation(Type_t direction, double value, double weight)
{
  type = static_cast<std::uint8_t>(type | direction);
  switch (direction)
  {
  case X:
    coordinates.x = value;
    weights.x = weight;
    break;
  case Y:
    coordinates.y = value;
    weights.y = weight;
    break;
  case Z:
    coordinates.z = value;
    weights.z = weight;
    break;
  }
}

void ObservPoint::getAllElementTokens(std::vector<TokenInfo>* tokens)
{
  const std::size_t first = tokens->size();
  appendTokens(tokens);
  for (std::size_t i = first; i < tokens->size(); ++i)
    (*tokens)[i].has_index = false;
}

// ---------------------------------------------------------------------------
ObservPoint& Calibration::createObservPoint(int id, const ObservPoint& point)
{
  if (observPointExists(id))
    KYB_PROG_ERROR("Observation Point already exists");
  if (m_observPointsSO)
    m_observPointsSO->setIndexCount(numberOfObservPoints() + 1);
  return m_observPoints.emplace(id, point).first->second;
}

void Calibration::deleteObservPoint(int id)
{
  if (m_observPoints.erase(id) > 0 && m_observPointsSO)
    m_observPointsSO->setIndexCount(numberOfObservPoints());
}

void Calibration::changeObservPointId(int oldId, int newId)
{
  auto node = m_observPoints.extract(oldId);
  if (node.empty())
    KYB_PROG_ERROR("point does not exist");
  node.key() = newId;
  m_observPoints.insert(std::move(node));
}

ObservPoint& Calibration::getObservPoint(int id)
{
  return const_cast<ObservPoint&>(std::as_const(*this).getObservPoint(id));
}

const ObservPoint& Calibration::getObservPoint(int id) const
{
  const auto it = m_observPoints.find(id);
  if (it == m_observPoints.end())
    KYB_PROG_ERROR("point does not exist");
  return it->second;
}

int Calibration::getObservPointIdFromIndex(unsigned int index) const
{
  if (index >= numberOfObservPoints())
    KYB_PROG_ERROR("point does not exist");
  return std::next(m_observPoints.begin(), index)->first;
}

unsigned int Calibration::getObservPointIndex(int id) const
{
  const auto it = m_observPoints.find(id);
  if (it == m_observPoints.end())
    KYB_PROG_ERROR("point does not exist");
  return static_cast<unsigned int>(std::distance(m_observPoints.begin(), it));
}

// ---------------------------------------------------------------------------
namespace CalNS
{
ObservPointsTokenInterface::ObservPointsTokenInterface(const Calibration* calibration) : m_calibration(calibration) {}

ObservPointsTokenInterface::~ObservPointsTokenInterface() = default;

void ObservPointsTokenInterface::fillNameTable()
{
  CalNS::KeyTable& table = keyTable();
  table.clear();
  table[QString::fromLatin1(TokenInfo::TOKEN_SELECTED)] = KEY_SELECTED;
  const char* const names[] = {"id", "nx", "ny", "nz", "d", "dx", "dy",     "dz",
                               "wx", "wy", "wz", "x",  "y", "z",  "status", "dir"};
  int code = KEY_ID;
  for (const char* name : names)
    table[QString::fromLatin1(name)] = code++;
}

void ObservPointsTokenInterface::getTokens(std::vector<TokenInfo>* tokens) const
{
  appendTokens(tokens);
}

Value ObservPointsTokenInterface::getValue(QString name, const IndexIdentifier& index,
                                           const StageIdentifier& stage) const
{
  const int key = findKey(keyTable(), name);
  if (key < 0)
    return Value::UNKNOWN;
  unsigned int position = 0;
  if (!isNoStage(stage) || !m_calibration || !indexBelow(index, m_calibration->numberOfObservPoints(), &position))
    return Value::INVALID;
  const int id = m_calibration->getObservPointIdFromIndex(position);
  return pointValue(key, id, m_calibration->getObservPoint(id));
}
} // namespace CalNS
} // namespace Kyb::Cal
