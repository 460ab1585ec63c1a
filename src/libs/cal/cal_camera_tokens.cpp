#include "KybCALCalibration.h"
#include "KybCALCamera.h"
#include "KybCALImage.h"
#include "KybCALInternalOrientation.h"
#include "KybCALTokenInterfaces.h"

#include "kyb_translator.h"
#include "token_identifier.h"
#include "token_info.h"

#include <map>

namespace Kyb::Cal::CalNS
{
namespace
{
constexpr char CONTEXT[] = "CalCamera_Export";

enum Code_t
{
  SELECTED,
  CAM_ID,
  NUM_IMG,
  FL,
  PS,
  IW,
  IH,
  R0,
  C,
  X0,
  Y0,
  A1,
  A2,
  A3,
  B1,
  B2,
  E1,
  E2,
  DC,
  DX0,
  DY0,
  DA1,
  DA2,
  DA3,
  DB1,
  DB2,
  DE1,
  DE2,
  N,
  COMMENT,
  STATUS,
  MODEL,
  IS_EVAL_IMAGE_GROUP,
  FRAME_MODE
};

constexpr const char* NAMES[] = {
    "selected",  "cam_id", "num_img", "fl",  "ps",  "iw",  "ih", "r0",      "c",      "x0",    "y0",
    "a1",        "a2",     "a3",      "b1",  "b2",  "e1",  "e2", "dc",      "dx0",    "dy0",   "da1",
    "da2",       "da3",    "db1",     "db2", "de1", "de2", "n",  "comment", "status", "model", "is_eval_image_group",
    "frame_mode"};

std::map<QString, int>& nameTable()
{
  static std::map<QString, int> table;
  return table;
}

struct TokenRow
{
  const char* key;
  TokenInfo::Category_t category;
  TokenInfo::Type_t type;
  const char* displayName;
};

constexpr TokenInfo::Category_t INFO = TokenInfo::CAT_INFO;
constexpr TokenInfo::Category_t RESULTS = TokenInfo::CAT_RESULTS;

// In listing order, after the selection token.
const TokenRow TOKEN_ROWS[] = {
    {"1.0cam_id", INFO, TokenInfo::TYPE_DOUBLE, "camera id"},
    {"n", INFO, TokenInfo::TYPE_STRING, "camera name"},
    {"comment", INFO, TokenInfo::TYPE_STRING, "camera comment"},
    {"status", INFO, TokenInfo::TYPE_STRING, "status"},
    {"1.0num_img", INFO, TokenInfo::TYPE_DOUBLE, "number of images"},
    {"<pdp=-1>fl", INFO, TokenInfo::TYPE_LENGTH, "focal length"},
    {"1.1[\xC2\xB5m]ps", INFO, TokenInfo::TYPE_LENGTH, "pixel size"},
    {"model", INFO, TokenInfo::TYPE_STRING, "computation model"},
    {"1.0iw", INFO, TokenInfo::TYPE_DOUBLE, "image width"},
    {"1.0ih", INFO, TokenInfo::TYPE_DOUBLE, "image height"},
    {"1.0r0", RESULTS, TokenInfo::TYPE_DOUBLE, "r0 #zero crossing of distortion#"},
    {"1.3c", RESULTS, TokenInfo::TYPE_DOUBLE, "principle distance"},
    {"1.3dc", RESULTS, TokenInfo::TYPE_DOUBLE, "principle distance deviation"},
    {"1.4x0", RESULTS, TokenInfo::TYPE_DOUBLE, "principle point x"},
    {"1.4dx0", RESULTS, TokenInfo::TYPE_DOUBLE, "principle point x deviation"},
    {"1.4y0", RESULTS, TokenInfo::TYPE_DOUBLE, "principle point y"},
    {"1.4dy0", RESULTS, TokenInfo::TYPE_DOUBLE, "principle point y deviation"},
    {"1.6<e>a1", RESULTS, TokenInfo::TYPE_DOUBLE, "a1 (radial symetric)"},
    {"1.6<e>da1", RESULTS, TokenInfo::TYPE_DOUBLE, "a1 (radial symetric) deviation"},
    {"1.6<e>a2", RESULTS, TokenInfo::TYPE_DOUBLE, "a2 (radial symetric)"},
    {"1.6<e>da2", RESULTS, TokenInfo::TYPE_DOUBLE, "a2 (radial symetric) deviation"},
    {"1.6<e>a3", RESULTS, TokenInfo::TYPE_DOUBLE, "a3 (radial symetric)"},
    {"1.6<e>da3", RESULTS, TokenInfo::TYPE_DOUBLE, "a3 (radial symetric) deviation"},
    {"1.6<e>b1", RESULTS, TokenInfo::TYPE_DOUBLE, "b1 (radial asymetric)"},
    {"1.6<e>db1", RESULTS, TokenInfo::TYPE_DOUBLE, "b1 (radial asymetric) deviation"},
    {"1.6<e>b2", RESULTS, TokenInfo::TYPE_DOUBLE, "b2 (radial asymetric)"},
    {"1.6<e>db2", RESULTS, TokenInfo::TYPE_DOUBLE, "b2 (radial asymetric) deviation"},
    {"1.6<e>e1", RESULTS, TokenInfo::TYPE_DOUBLE, "e1 (electronic)"},
    {"1.6<e>de1", RESULTS, TokenInfo::TYPE_DOUBLE, "e1 (electronic) deviation"},
    {"1.6<e>e2", RESULTS, TokenInfo::TYPE_DOUBLE, "e2 (electronic)"},
    {"1.6<e>de2", RESULTS, TokenInfo::TYPE_DOUBLE, "e2 (electronic) deviation"},
    {"is_eval_image_group", INFO, TokenInfo::TYPE_BOOL, "is evaluation image group"},
    {"frame_mode", INFO, TokenInfo::TYPE_STRING, "camera frame mode"},
};

Value translated(const char* key, const char* text)
{
  return Value(Value::TranslatedString(QString::fromUtf8(key), translate(CONTEXT, text)));
}

Value number(double value)
{
  return Value(value, nullptr);
}

Value statusValue(const Camera& camera)
{
  if (camera.isFeature())
  {
    if (camera.isBlocked())
      return translated("feature blocked", "feature blocked");
    return camera.isFeatureBundled() ? translated("feature bundled", "feature bundled")
                                     : translated("feature not bundled", "feature not bundled");
  }
  return camera.isBlocked() ? translated("blocked", "blocked") : translated("not blocked", "not blocked");
}

Value frameModeValue(Camera::CompressionMode_t mode)
{
  switch (mode)
  {
  case Camera::FULL_IMAGE:
    return translated("full", "full image");
  case Camera::BINNING_2X2:
    return translated("binning2x2", "binning 2x2");
  case Camera::BINNING_4X4:
    return translated("binning4x4", "binning 4x4");
  case Camera::PARTIAL_IMAGE:
    return translated("partial", "partial image");
  }
  return Value::INVALID;
}

// Bits in the order c, x0, y0, a1, a2, a3, b1, b2, e1, e2.
Value modelValue(const std::bitset<Camera::MODEL_BITS>& model)
{
  static const std::map<unsigned long, const char*> named = {
      {0x3FF, "a123 b12 e12"}, {0x3DF, "a12 b12 e12"}, {0x3CF, "a1 b12 e12"}, {0x3C7, "b12 e12"}, {0x33F, "a123 e12"},
      {0x31F, "a12 e12"},      {0x30F, "a1 e12"},      {0x307, "e12"},        {0x007, "none"},    {0x000, "fixed"}};
  const auto it = named.find(model.to_ulong());
  if (it != named.end())
    return translated(it->second, it->second);

  // Groups of one letter share it: a1 and a3 give "A13".
  QString text;
  QString separator;
  const auto add = [&](const char* part) {
    text += separator + QLatin1String(part);
    separator = QStringLiteral(" ");
  };
  const auto addGroupMember = [&](bool groupStarted, const char* digit, const char* part) {
    if (groupStarted)
      text += QLatin1String(digit);
    else
      add(part);
  };
  if (model[0])
    add("C");
  if (model[1])
    add("X0");
  if (model[2])
    add("Y0");
  if (model[3])
    add("A1");
  if (model[4])
    addGroupMember(model[3], "2", "A2");
  if (model[5])
    addGroupMember(model[3] || model[4], "3", "A3");
  if (model[6])
    add("B1");
  if (model[7])
    addGroupMember(model[6], "2", "B2");
  if (model[8])
    add("E1");
  if (model[9])
    addGroupMember(model[8], "2", "E2");
  return Value(text);
}

Value cameraValue(const Camera& camera, int code)
{
  const InternalOrientation& io = camera.getOrientation();
  const InternalOrientation& error = camera.getOrientationError();
  switch (code)
  {
  case SELECTED:
    return TokenInfo::getSelectedValue(camera.isSelected());
  case CAM_ID:
    return camera.getCalibration() ? Value(camera.getCalibration()->getCameraId(&camera)) : Value::INVALID;
  case N:
    return Value(camera.getName());
  case COMMENT:
    return Value(camera.getComment());
  case STATUS:
    return statusValue(camera);
  case NUM_IMG:
    return Value(camera.numberOfImages());
  case FL:
    return number(camera.getLense());
  case PS:
    return number(camera.getPixelSize() / 1000.0);
  case MODEL:
    return modelValue(camera.getModel());
  case IW:
    return Value(camera.getImageWidth());
  case IH:
    return Value(camera.getImageHeight());
  case R0:
    return number(camera.getR0());
  case IS_EVAL_IMAGE_GROUP:
    return Value(Value::TranslatedBool(camera.isFeature(), translate(CONTEXT, camera.isFeature() ? "yes" : "no")));
  case FRAME_MODE:
    return frameModeValue(camera.getCompressionMode());
  default:
    break;
  }
  const double values[] = {io.c, io.x0, io.y0, io.a1, io.a2, io.a3, io.b1, io.b2, io.e1, io.e2};
  const double errors[] = {error.c,  error.x0, error.y0, error.a1, error.a2,
                           error.a3, error.b1, error.b2, error.e1, error.e2};
  if (code >= C && code <= E2)
    return number(values[code - C]);
  if (code >= DC && code <= DE2)
    return number(errors[code - DC]);
  return Value::INVALID;
}
} // namespace

CameraTokenInterface::CameraTokenInterface(const Camera* camera) : m_camera(camera) {}

CameraTokenInterface::~CameraTokenInterface() = default;

void CameraTokenInterface::fillNameTable()
{
  std::map<QString, int>& table = nameTable();
  table.clear();
  for (int code = 0; code < static_cast<int>(std::size(NAMES)); ++code)
    table.emplace(QString::fromLatin1(NAMES[code]), code);
}

void CameraTokenInterface::getTokens(std::vector<TokenInfo>* tokens) const
{
  Camera::getAllElementTokens(tokens);
  Camera::getAllElementTokensWithIndex(tokens);
}

// An index addresses the camera's images by their index; camera values have
// neither index nor stage.
Value CameraTokenInterface::getValue(QString name, const IndexIdentifier& index, const StageIdentifier& stage) const
{
  const std::map<QString, int>& table = nameTable();
  const auto found = table.find(name);
  const bool indexed = index.getDimensions() != 0;
  if (found != table.end() && !(found->second == SELECTED && indexed))
  {
    if (indexed || stage != StageIdentifier(StageIdentifier::NO_STAGE))
      return Value::INVALID;
    return cameraValue(*m_camera, found->second);
  }
  if (!indexed)
    return Value::UNKNOWN;
  if (index.getDimensions() != 1 || index.getIndex(0) >= m_camera->numberOfImages())
    return Value::INVALID;
  const Image* image = m_camera->getImageById(m_camera->getImageIdFromIndex(index.getIndex(0)));
  return image->getTokenInterface()->getValue(name, IndexIdentifier::NO_INDEX,
                                              StageIdentifier(StageIdentifier::NO_STAGE));
}

} // namespace Kyb::Cal::CalNS

namespace Kyb::Cal
{
void Camera::getAllElementTokens(std::vector<TokenInfo>* tokens)
{
  tokens->push_back(TokenInfo::getSelectedInfo());
  for (const auto& row : CalNS::TOKEN_ROWS)
    tokens->emplace_back(row.category, row.type, QString::fromUtf8(row.key),
                         translate(CalNS::CONTEXT, row.displayName));
}

void Camera::getAllElementTokensWithIndex(std::vector<TokenInfo>* tokens)
{
  const std::size_t first = tokens->size();
  Image::getAllElementTokens(tokens);
  for (std::size_t i = first; i < tokens->size(); ++i)
    (*tokens)[i].has_index = true;
}

} // namespace Kyb::Cal
