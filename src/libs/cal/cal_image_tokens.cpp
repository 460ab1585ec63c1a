#include "KybCALCalibration.h"
#include "KybCALCamera.h"
#include "KybCALImage.h"
#include "cal_member_tokens.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Kyb::Cal
{
namespace
{
constexpr char CONTEXT[] = "CalImage_Export";

enum ImageKey : int
{
  IMG_SELECTED,
  IMG_ID,
  IMG_FN,
  IMG_ST,
  IMG_CAMERA_ID,
  IMG_NUM_PTS,
  IMG_NUM_IDENT,
  IMG_NUM_UNIDENT,
  IMG_NUM_CODED,
  IMG_NUM_UNCODED,
  IMG_NUM_FEATURE,
  IMG_NUM_BLOCKED,
  IMG_NUM_OUTLIER,
  IMG_DEV,
  IMG_DEV_X,
  IMG_DEV_Y,
  IMG_MAX_DEV,
  IMG_MAX_DEV_X,
  IMG_MAX_DEV_Y,
  IMG_MIN_DEV,
  IMG_MIN_DEV_X,
  IMG_MIN_DEV_Y,
  IMG_CT,
  IMG_PCX,
  IMG_PCY,
  IMG_PCZ,
  IMG_AX,
  IMG_AY,
  IMG_AZ,
  IMG_PCDX,
  IMG_PCDY,
  IMG_PCDZ,
  IMG_ADX,
  IMG_ADY,
  IMG_ADZ
};

// Rows after "selected", in list order and key-code order.
constexpr CalNS::TokenRow IMAGE_ROWS[] = {
    {"1.0id", TokenInfo::CAT_INFO, TokenInfo::TYPE_DOUBLE, "image id"},
    {"fn", TokenInfo::CAT_INFO, TokenInfo::TYPE_STRING, "filename"},
    {"st", TokenInfo::CAT_INFO, TokenInfo::TYPE_STRING, "status"},
    {"camera_id", TokenInfo::CAT_INFO, TokenInfo::TYPE_STRING, "camera id"},
    {"1.0num_pts", TokenInfo::CAT_INFO, TokenInfo::TYPE_DOUBLE, "number of image points"},
    {"1.0num_ident", TokenInfo::CAT_INFO, TokenInfo::TYPE_DOUBLE, "number of identified points"},
    {"1.0num_unident", TokenInfo::CAT_INFO, TokenInfo::TYPE_DOUBLE, "number of unidentified points"},
    {"1.0num_coded", TokenInfo::CAT_INFO, TokenInfo::TYPE_DOUBLE, "number of coded points"},
    {"1.0num_uncoded", TokenInfo::CAT_INFO, TokenInfo::TYPE_DOUBLE, "number of uncoded points"},
    {"1.0num_feature", TokenInfo::CAT_INFO, TokenInfo::TYPE_DOUBLE, "number of feature points"},
    {"1.0num_blocked", TokenInfo::CAT_INFO, TokenInfo::TYPE_DOUBLE, "number of blocked points"},
    {"1.0num_outlier", TokenInfo::CAT_INFO, TokenInfo::TYPE_DOUBLE, "number of outlier points"},
    {"1.2dev", TokenInfo::CAT_STATISTICS, TokenInfo::TYPE_DOUBLE, "average deviation"},
    {"1.2dev_x", TokenInfo::CAT_STATISTICS, TokenInfo::TYPE_DOUBLE, "average deviation x"},
    {"1.2dev_y", TokenInfo::CAT_STATISTICS, TokenInfo::TYPE_DOUBLE, "average deviation y"},
    {"1.2max_dev", TokenInfo::CAT_STATISTICS, TokenInfo::TYPE_DOUBLE, "maximum deviation"},
    {"1.2max_dev_x", TokenInfo::CAT_STATISTICS, TokenInfo::TYPE_DOUBLE, "maximum deviation x"},
    {"1.2max_dev_y", TokenInfo::CAT_STATISTICS, TokenInfo::TYPE_DOUBLE, "maximum deviation y"},
    {"1.2min_dev", TokenInfo::CAT_STATISTICS, TokenInfo::TYPE_DOUBLE, "minimum deviation"},
    {"1.2min_dev_x", TokenInfo::CAT_STATISTICS, TokenInfo::TYPE_DOUBLE, "minimum deviation x"},
    {"1.2min_dev_y", TokenInfo::CAT_STATISTICS, TokenInfo::TYPE_DOUBLE, "minimum deviation y"},
    {"1.1ct", TokenInfo::CAT_STATISTICS, TokenInfo::TYPE_DOUBLE, "average ellipse contrast"},
    {"pcx", TokenInfo::CAT_ACTUAL, TokenInfo::TYPE_LENGTH, "projection center x coordinate"},
    {"pcy", TokenInfo::CAT_ACTUAL, TokenInfo::TYPE_LENGTH, "projection center y coordinate"},
    {"pcz", TokenInfo::CAT_ACTUAL, TokenInfo::TYPE_LENGTH, "projection center z coordinate"},
    {"ax", TokenInfo::CAT_ACTUAL, TokenInfo::TYPE_ANGLE, "projection angle omega"},
    {"ay", TokenInfo::CAT_ACTUAL, TokenInfo::TYPE_ANGLE, "projection angle phi"},
    {"az", TokenInfo::CAT_ACTUAL, TokenInfo::TYPE_ANGLE, "projection angle kappa"},
    {"pcdx", TokenInfo::CAT_RESULTS, TokenInfo::TYPE_LENGTH, "projection center x deviation"},
    {"pcdy", TokenInfo::CAT_RESULTS, TokenInfo::TYPE_LENGTH, "projection center y deviation"},
    {"pcdz", TokenInfo::CAT_RESULTS, TokenInfo::TYPE_LENGTH, "projection center z deviation"},
    {"adx", TokenInfo::CAT_RESULTS, TokenInfo::TYPE_ANGLE, "projection angle omega deviation"},
    {"ady", TokenInfo::CAT_RESULTS, TokenInfo::TYPE_ANGLE, "projection angle phi deviation"},
    {"adz", TokenInfo::CAT_RESULTS, TokenInfo::TYPE_ANGLE, "projection angle kappa deviation"},
};

enum PointKey : int
{
  PT_SELECTED,
  PT_ID,
  PT_T,
  PT_ST,
  PT_X,
  PT_Y,
  PT_D,
  PT_DX,
  PT_DY,
  PT_ED,
  PT_R1,
  PT_R2,
  PT_A
};

constexpr CalNS::TokenRow POINT_ROWS[] = {
    {"1.0id", TokenInfo::CAT_INFO, TokenInfo::TYPE_DOUBLE, "point id"},
    {"t", TokenInfo::CAT_INFO, TokenInfo::TYPE_STRING, "point type"},
    {"st", TokenInfo::CAT_INFO, TokenInfo::TYPE_STRING, "status"},
    {"1.2x", TokenInfo::CAT_ACTUAL, TokenInfo::TYPE_DOUBLE, "point x coordinate"},
    {"1.2y", TokenInfo::CAT_ACTUAL, TokenInfo::TYPE_DOUBLE, "point y coordinate"},
    {"1.2d", TokenInfo::CAT_RESULTS, TokenInfo::TYPE_DOUBLE, "point deviation"},
    {"1.2dx", TokenInfo::CAT_RESULTS, TokenInfo::TYPE_DOUBLE, "point x deviation"},
    {"1.2dy", TokenInfo::CAT_RESULTS, TokenInfo::TYPE_DOUBLE, "point y deviation"},
    {"1.2ed", TokenInfo::CAT_RESULTS, TokenInfo::TYPE_DOUBLE, "ellipse accuracy"},
    {"1.2r1", TokenInfo::CAT_ACTUAL, TokenInfo::TYPE_DOUBLE, "big radius"},
    {"1.2r2", TokenInfo::CAT_ACTUAL, TokenInfo::TYPE_DOUBLE, "small radius"},
    {"a", TokenInfo::CAT_ACTUAL, TokenInfo::TYPE_ANGLE, "ellipse angle"},
};

constexpr const char* POINT_TYPE_TEXTS[] = {
    "coded", "uncoded", "ellipse feature", "pixel feature", "matching feature", "uncoded", "line feature"};

CalNS::KeyTable& imageKeyTable()
{
  static CalNS::KeyTable table;
  return table;
}

CalNS::KeyTable& pointKeyTable()
{
  static CalNS::KeyTable table;
  return table;
}

template <std::size_t N>
void fillTable(CalNS::KeyTable& table, const CalNS::TokenRow (&rows)[N])
{
  table.clear();
  table[QString::fromLatin1(TokenInfo::TOKEN_SELECTED)] = 0;
  int code = 1;
  for (const CalNS::TokenRow& row : rows)
    table[CalNS::bareTokenName(QString::fromLatin1(row.key))] = code++;
}

bool hasObjectPoint(const Image& image, int id)
{
  const Calibration* calibration = image.getCalibration();
  return calibration && calibration->objectPointExists(id);
}

Value statusValue(const Image& image, int id, const ImagePoint& point)
{
  if (point.blocked)
    return CalNS::translatedValue(CONTEXT, "blocked");
  if (!hasObjectPoint(image, id))
    return CalNS::translatedValue(CONTEXT, "unidentifier", "unidentified");
  if (!point.outlier)
    return point.featurePassPoint ? CalNS::translatedValue(CONTEXT, "feature pass point")
                                  : CalNS::translatedValue(CONTEXT, "identifier", "identified");
  return point.featurePassPoint
             ? CalNS::translatedValue(CONTEXT, "feature pass point outlier", "feature pass point, outlier")
             : CalNS::translatedValue(CONTEXT, "outlier");
}

Value pointValue(const Image& image, int key, int id, const ImagePoint& point)
{
  switch (key)
  {
  case PT_SELECTED:
    return TokenInfo::getSelectedValue(point.selected);
  case PT_ID:
    return Value(id);
  case PT_T:
    return point.type < std::size(POINT_TYPE_TEXTS) ? CalNS::translatedValue(CONTEXT, POINT_TYPE_TEXTS[point.type])
                                                    : Value::INVALID;
  case PT_ST:
    return statusValue(image, id, point);
  case PT_X:
    return CalNS::plainValue(point.position.x);
  case PT_Y:
    return CalNS::plainValue(point.position.y);
  case PT_D:
    return hasObjectPoint(image, id) ? CalNS::plainValue(point.deviation.length()) : Value::INVALID;
  case PT_DX:
    return hasObjectPoint(image, id) ? CalNS::plainValue(point.deviation.x) : Value::INVALID;
  case PT_DY:
    return hasObjectPoint(image, id) ? CalNS::plainValue(point.deviation.y) : Value::INVALID;
  case PT_ED:
    return CalNS::plainValue(point.accuracy.x);
  case PT_R1:
    return CalNS::plainValue(point.bigRadius);
  case PT_R2:
    return CalNS::plainValue(point.smallRadius);
  case PT_A:
    return CalNS::plainValue(point.angle);
  default:
    return Value::INVALID;
  }
}

// The point counts and deviation figures that the image tokens show.
struct TokenStatistics
{
  unsigned int coded = 0;
  unsigned int uncoded = 0;
  unsigned int feature = 0;
  unsigned int identified = 0;
  unsigned int unidentified = 0;
  unsigned int blocked = 0;
  unsigned int outliers = 0;
  unsigned int candidates = 0;
  double sum = 0.0;
  double sumX = 0.0;
  double sumY = 0.0;
  double minLength = std::numeric_limits<double>::max();
  double maxLength = 0.0;
  // Signed deviations of smallest and largest absolute value; the first wins on ties.
  double minX = std::numeric_limits<double>::max();
  double maxX = 0.0;
  double minY = std::numeric_limits<double>::max();
  double maxY = 0.0;

  void addDeviation(const BaVec2d<double>& deviation)
  {
    const double length = deviation.length();
    ++candidates;
    sum += length;
    sumX += std::fabs(deviation.x);
    sumY += std::fabs(deviation.y);
    minLength = std::min(minLength, length);
    maxLength = std::max(maxLength, length);
    keepExtremes(deviation.x, &minX, &maxX);
    keepExtremes(deviation.y, &minY, &maxY);
  }

  static void keepExtremes(double value, double* smallest, double* largest)
  {
    if (std::fabs(value) < std::fabs(*smallest))
      *smallest = value;
    if (std::fabs(value) > std::fabs(*largest))
      *largest = value;
  }
};

TokenStatistics computeTokenStatistics(const Image& image)
{
  TokenStatistics statistics;
  for (const auto& [id, point] : image.getPointContainer())
  {
    switch (point.type)
    {
    case ImagePoint::CODED:
      ++statistics.coded;
      break;
    case ImagePoint::UNCODED:
    case ImagePoint::UNCODED_UNIDENTIFIED:
      ++statistics.uncoded;
      break;
    case ImagePoint::ELLIPSE_FEATURE:
    case ImagePoint::PIXEL_FEATURE:
    case ImagePoint::MATCHING_FEATURE:
    case ImagePoint::LINE_FEATURE:
      ++statistics.feature;
      break;
    }
    const bool identified = hasObjectPoint(image, id);
    ++(identified ? statistics.identified : statistics.unidentified);
    if (point.blocked)
      ++statistics.blocked;
    else if (point.outlier)
      ++statistics.outliers;
    if (!point.blocked && !point.outlier && identified && point.type != ImagePoint::MATCHING_FEATURE)
      statistics.addDeviation(point.deviation);
  }
  return statistics;
}

Value statisticsValue(const Image& image, int key)
{
  const TokenStatistics s = computeTokenStatistics(image);
  switch (key)
  {
  case IMG_NUM_IDENT:
    return Value(s.identified);
  case IMG_NUM_UNIDENT:
    return Value(s.unidentified);
  case IMG_NUM_CODED:
    return Value(s.coded);
  case IMG_NUM_UNCODED:
    return Value(s.uncoded);
  case IMG_NUM_FEATURE:
    return Value(s.feature);
  case IMG_NUM_BLOCKED:
    return Value(s.blocked);
  case IMG_NUM_OUTLIER:
    return Value(s.outliers);
  default:
    break;
  }
  if (s.candidates == 0)
    return Value::INVALID;
  switch (key)
  {
  case IMG_DEV:
    return CalNS::plainValue(s.sum / s.candidates);
  case IMG_DEV_X:
    return CalNS::plainValue(s.sumX / s.candidates);
  case IMG_DEV_Y:
    return CalNS::plainValue(s.sumY / s.candidates);
  case IMG_MAX_DEV:
    return CalNS::plainValue(s.maxLength);
  case IMG_MAX_DEV_X:
    return CalNS::plainValue(s.maxX);
  case IMG_MAX_DEV_Y:
    return CalNS::plainValue(s.maxY);
  case IMG_MIN_DEV:
    return CalNS::plainValue(s.minLength);
  case IMG_MIN_DEV_X:
    return CalNS::plainValue(s.minX);
  case IMG_MIN_DEV_Y:
    return CalNS::plainValue(s.minY);
  default:
    return Value::INVALID;
  }
}

Value imageValue(const Image& image, int key)
{
  const Camera* camera = image.getCamera();
  const Calibration* calibration = image.getCalibration();
  switch (key)
  {
  case IMG_SELECTED:
    return TokenInfo::getSelectedValue(image.isSelected());
  case IMG_ID:
    return camera ? Value(camera->getImageId(&image)) : Value::INVALID;
  case IMG_FN:
    return Value(image.getFileName());
  case IMG_ST:
    if (image.isDisabled())
      return CalNS::translatedValue(CONTEXT, "disabled");
    if (image.isBlocked())
      return CalNS::translatedValue(CONTEXT, "blocked");
    return Value(QString());
  case IMG_CAMERA_ID:
    return calibration ? Value(QString::number(calibration->getCameraId(camera))) : Value::INVALID;
  case IMG_NUM_PTS:
    return Value(image.numberOfPoints());
  case IMG_CT:
    return CalNS::plainValue(image.getContrast());
  case IMG_PCX:
    return CalNS::plainValue(image.getPrjCenter().x);
  case IMG_PCY:
    return CalNS::plainValue(image.getPrjCenter().y);
  case IMG_PCZ:
    return CalNS::plainValue(image.getPrjCenter().z);
  case IMG_AX:
    return CalNS::plainValue(image.getAngles().x);
  case IMG_AY:
    return CalNS::plainValue(image.getAngles().y);
  case IMG_AZ:
    return CalNS::plainValue(image.getAngles().z);
  case IMG_PCDX:
    return CalNS::plainValue(image.getPrjCenterError().x);
  case IMG_PCDY:
    return CalNS::plainValue(image.getPrjCenterError().y);
  case IMG_PCDZ:
    return CalNS::plainValue(image.getPrjCenterError().z);
  case IMG_ADX:
    return CalNS::plainValue(image.getAnglesError().x);
  case IMG_ADY:
    return CalNS::plainValue(image.getAnglesError().y);
  case IMG_ADZ:
    return CalNS::plainValue(image.getAnglesError().z);
  default:
    return statisticsValue(image, key);
  }
}
} // namespace

void Image::getAllElementTokens(std::vector<TokenInfo>* tokens)
{
  tokens->push_back(TokenInfo::getSelectedInfo());
  for (const CalNS::TokenRow& row : IMAGE_ROWS)
    tokens->push_back(CalNS::makeToken(CONTEXT, row, false));
}

void Image::getAllElementTokensWithIndex(std::vector<TokenInfo>* tokens)
{
  TokenInfo selected = TokenInfo::getSelectedInfo();
  selected.has_index = true;
  tokens->push_back(selected);
  for (const CalNS::TokenRow& row : POINT_ROWS)
    tokens->push_back(CalNS::makeToken(CONTEXT, row, true));
}

namespace CalNS
{
ImageTokenInterface::ImageTokenInterface(const Image* image) : m_image(image) {}

ImageTokenInterface::~ImageTokenInterface() = default;

void ImageTokenInterface::fillNameTable()
{
  fillTable(imageKeyTable(), IMAGE_ROWS);
}

// The image's own tokens, then those of its points that the image does not answer itself.
void ImageTokenInterface::getTokens(std::vector<TokenInfo>* tokens) const
{
  Image::getAllElementTokens(tokens);
  for (const TokenRow& row : POINT_ROWS)
  {
    const QString name = bareTokenName(QString::fromLatin1(row.key));
    if (name != QLatin1String("id") && name != QLatin1String("st"))
      tokens->push_back(makeToken(CONTEXT, row, true));
  }
}

Value ImageTokenInterface::getValue(QString name, const IndexIdentifier& index, const StageIdentifier& stage) const
{
  const int key = findKey(imageKeyTable(), name);
  const bool indexed = index != IndexIdentifier::NO_INDEX;
  if (key < 0 || (indexed && (key == IMG_SELECTED || key == IMG_ID || key == IMG_ST)))
    return m_image->getPointsTokenInterface()->getValue(name, index, stage);
  if (indexed || !isNoStage(stage))
    return Value::INVALID;
  return imageValue(*m_image, key);
}

ImagePointTokenInterface::ImagePointTokenInterface(const Image* image) : m_image(image) {}

ImagePointTokenInterface::~ImagePointTokenInterface() = default;

void ImagePointTokenInterface::fillNameTable()
{
  fillTable(pointKeyTable(), POINT_ROWS);
}

void ImagePointTokenInterface::getTokens(std::vector<TokenInfo>* tokens) const
{
  Image::getAllElementTokensWithIndex(tokens);
}

Value ImagePointTokenInterface::getValue(QString name, const IndexIdentifier& index, const StageIdentifier& stage) const
{
  const int key = findKey(pointKeyTable(), name);
  if (key < 0)
    return Value::UNKNOWN;
  unsigned int position = 0;
  if (!isNoStage(stage) || !indexBelow(index, m_image->numberOfPoints(), &position))
    return Value::INVALID;
  const int id = m_image->getPointIdFromIndex(position);
  return pointValue(*m_image, key, id, m_image->getPoint(id));
}
} // namespace CalNS
} // namespace Kyb::Cal
