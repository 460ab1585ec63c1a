// Calibration objects: their kinds, certified scales, settings, text form,
// and the checks and transformation of a calibration made with them.
#include "KybCALCalibration.h"
#include "KybCALInformation.h"
#include "KybCALObject.h"
#include "KybCALObjectPoint.h"
#include "KybCALScaleBar.h"

#include "BaPoint3d.h"
#include "kyb_cfg_template.h"
#include "kyb_error.h"
#include "kyb_text_tools.h"
#include "kyb_translator.h"
#include "math_transformation.h"

#include <algorithm>
#include <cmath>
#include <istream>
#include <ostream>
#include <set>

namespace Kyb::Cal
{
namespace
{
constexpr std::uint32_t TEXT_VERSION = 2;

struct KindInfo
{
  const char* name;
  std::vector<std::pair<std::int32_t, std::int32_t>> scales;
  std::vector<const char*> scaleTexts;
};

const KindInfo& kindInfo(Object_t type)
{
  static const KindInfo kinds[] = {
      {QT_TRANSLATE_NOOP("CalObject", "panel"), {{103, 105}}, {QT_TRANSLATE_NOOP("CALObject", "point distance")}},
      {QT_TRANSLATE_NOOP("CalObject", "cross"),
       {{9, 16}, {19, 24}},
       {QT_TRANSLATE_NOOP("CALObject", "horizontal"), QT_TRANSLATE_NOOP("CALObject", "vertical")}},
      {QT_TRANSLATE_NOOP("CalObject", "panel2"),
       {{301, 305}, {303, 307}},
       {QT_TRANSLATE_NOOP("CALObject", "diagonal 1"), QT_TRANSLATE_NOOP("CALObject", "diagonal 2")}},
      {QT_TRANSLATE_NOOP("CalObject", "cross2"),
       {{302, 309}, {312, 318}},
       {QT_TRANSLATE_NOOP("CALObject", "distance 1"), QT_TRANSLATE_NOOP("CALObject", "distance 2")}},
      {QT_TRANSLATE_NOOP("CalObject", "unknown"), {}, {}},
  };
  static const KindInfo none{nullptr, {}, {}};
  return type <= OBJ_UNKNOWN ? kinds[type] : none;
}

double clampScale(double distance)
{
  return std::clamp(distance, CalObject::MIN_SCALE, CalObject::MAX_SCALE);
}

bool isIdentifier(std::int32_t id)
{
  return id >= CalObject::MIN_IDENTIFIER && id <= CalObject::MAX_IDENTIFIER;
}

std::set<std::int32_t> idRange(std::int32_t first, std::int32_t last)
{
  std::set<std::int32_t> ids;
  for (std::int32_t id = first; id <= last; ++id)
    ids.insert(id);
  return ids;
}

// Which marks a calibration made with an object of a kind must and may hold.
struct PointRules
{
  std::set<std::int32_t> required;
  std::set<std::int32_t> allowed;
  std::uint32_t maxPoints = 0;
  std::uint32_t maxMissing = 0;
};

constexpr std::uint32_t NO_LIMIT = 0xFFFFFFFFu;

PointRules pointRules(Object_t type, std::int32_t identifier)
{
  PointRules rules;
  switch (type)
  {
  case OBJ_PANEL:
    rules.required = idRange(101, 105);
    rules.allowed = idRange(1, 105);
    for (std::int32_t id : {27, 28, 47, 53, 72, 100})
      rules.allowed.erase(id);
    rules.maxPoints = 99;
    break;
  case OBJ_CROSS:
    rules.required = {9, 16, 19, 24, 26};
    rules.allowed = idRange(8, 26);
    rules.maxPoints = NO_LIMIT;
    rules.maxMissing = 14;
    break;
  case OBJ_PANEL2:
    rules.required = idRange(301, 316);
    if (identifier >= 0)
      rules.required.insert(identifier);
    rules.allowed = rules.required;
    rules.maxPoints = NO_LIMIT;
    break;
  case OBJ_CROSS2:
    rules.required = {302, 309, 312, 318};
    if (identifier >= 0)
      rules.required.insert(identifier);
    rules.allowed = idRange(301, 319);
    rules.allowed.insert(rules.required.begin(), rules.required.end());
    rules.maxPoints = 90;
    rules.maxMissing = 4;
    break;
  default:
    break;
  }
  return rules;
}

void report(ErrorLog* log, const QString& text)
{
  if (log)
    *log << text << END_LOG;
}

QString checkText(const char* text)
{
  return translate("CalObject_err", text);
}
} // namespace

QString getTypeName(Object_t type)
{
  const char* name = kindInfo(type).name;
  return name ? translate("CalObject", name) : QString();
}

// ---------------------------------------------------------------------------
// Scale

CalObject::Scale::Scale(std::int32_t id1, std::int32_t id2, double distance)
    : m_id1(id1),
      m_id2(id2),
      m_distance(clampScale(distance))
{}

void CalObject::Scale::setDistance(double distance)
{
  m_distance = clampScale(distance);
}

// ---------------------------------------------------------------------------
// CalObject

CalObject::CalObject() = default;

CalObject::CalObject(Object_t type) : m_type(type)
{
  for (const auto& [id1, id2] : kindInfo(type).scales)
    m_scales.emplace_back(id1, id2, MIN_SCALE);
}

bool CalObject::operator==(const CalObject& other) const
{
  return m_configLevel == other.m_configLevel && m_type == other.m_type && m_name == other.m_name &&
         m_identifier == other.m_identifier && m_scales == other.m_scales && m_expCoeff == other.m_expCoeff &&
         m_temperature == other.m_temperature && m_ellipseRadius == other.m_ellipseRadius &&
         m_ellipseQuality == other.m_ellipseQuality && m_lense == other.m_lense &&
         m_defaultBrightness == other.m_defaultBrightness && m_defaultSnapMode == other.m_defaultSnapMode;
}

Cfg::Template CalObject::getTemplate() const
{
  Cfg::Template result;
  result.setName(m_name);
  result.setConfigLevel(m_configLevel);
  return result;
}

bool CalObject::hasIdentifier(Object_t type)
{
  return type == OBJ_PANEL2 || type == OBJ_CROSS2;
}

void CalObject::setIdentifier(std::int32_t id)
{
  if (!hasIdentifier())
    KYB_PROG_ERROR("no identifier for old objects");
  m_identifier = isIdentifier(id) ? id : -1;
}

std::uint32_t CalObject::getNumberOfScales(Object_t type)
{
  return static_cast<std::uint32_t>(kindInfo(type).scales.size());
}

const CalObject::Scale& CalObject::getScale(std::uint32_t i) const
{
  if (i >= m_scales.size())
    KYB_PROG_ERROR("bad scale index");
  return m_scales[i];
}

void CalObject::setScale(std::uint32_t i, double distance)
{
  if (i >= m_scales.size())
    KYB_PROG_ERROR("bad scale index");
  m_scales[i].setDistance(distance);
}

std::vector<double> CalObject::getScaleDistances() const
{
  std::vector<double> distances;
  for (const Scale& scale : m_scales)
    distances.push_back(scale.getDistance());
  return distances;
}

QString CalObject::getScaleText(std::uint32_t i) const
{
  const std::vector<const char*>& texts = kindInfo(m_type).scaleTexts;
  if (i >= texts.size())
    KYB_PROG_ERROR("bad scale index");
  return translate("CALObject", texts[i]);
}

std::vector<CalObject::Scale> CalObject::getScalesForPrincipleDistance() const
{
  std::vector<Scale> scales = m_scales;
  if (m_type == OBJ_PANEL2 && m_scales.size() == 2)
  {
    scales.emplace_back(309, 313, m_scales[0].getDistance() / 2.0);
    scales.emplace_back(311, 315, m_scales[1].getDistance() / 2.0);
  }
  return scales;
}

void CalObject::setExpCoeff(double value)
{
  m_expCoeff = std::clamp(value, -1000.0, 1000.0);
}

void CalObject::setTemperature(double value)
{
  m_temperature = std::max(value, -273.0);
}

void CalObject::setEllipseRadius(double value)
{
  m_ellipseRadius = std::clamp(value, 0.0, 50.0);
}

void CalObject::setEllipseQuality(double value)
{
  m_ellipseQuality = std::clamp(value, 0.0, 10.0);
}

void CalObject::setLense(double value)
{
  m_lense = std::clamp(value, 0.1, 1000.0);
}

void CalObject::setDefaultBrightness(Information::Brightness_t brightness)
{
  if (brightness == Information::NO_BRIGHTNESS_CONTROL)
    m_defaultBrightness = Information::BRIGHTNESS_25;
  else if (brightness <= Information::BRIGHTNESS_25)
    m_defaultBrightness = brightness;
}

bool CalObject::checkObjectType(const Calibration* calibration, ErrorLog* log) const
{
  if (calibration->numberOfScaleBars() != m_scales.size())
  {
    report(log,
           checkText("wrong number of scales (%1 != %2)").arg(calibration->numberOfScaleBars()).arg(m_scales.size()));
    return false;
  }
  for (const Scale& scale : m_scales)
  {
    const bool found =
        std::any_of(calibration->getScaleBarBegin(), calibration->getScaleBarEnd(), [&scale](const ScaleBar* bar) {
          return bar->getCoded1() == scale.getId1() && bar->getCoded2() == scale.getId2();
        });
    if (!found)
    {
      report(log, checkText("invalid scale id"));
      return false;
    }
  }
  if (m_type == OBJ_UNKNOWN)
    return false;
  const PointRules rules = pointRules(m_type, m_identifier);
  if (rules.maxPoints != NO_LIMIT && calibration->numberOfObjectPoints() > rules.maxPoints)
  {
    report(
        log,
        checkText("invalid number of points (%1 > %2)").arg(calibration->numberOfObjectPoints()).arg(rules.maxPoints));
    return false;
  }
  for (std::int32_t id : rules.required)
  {
    if (!calibration->objectPointExists(id))
    {
      report(log, checkText("missing object point %1").arg(id));
      return false;
    }
  }
  const auto missing = static_cast<std::uint32_t>(
      std::count_if(rules.allowed.begin(), rules.allowed.end(),
                    [calibration](std::int32_t id) { return !calibration->objectPointExists(id); }));
  if (missing > rules.maxMissing)
  {
    report(log, checkText("too many missing points (%1 > %2)").arg(missing).arg(rules.maxMissing));
    return false;
  }
  std::int32_t identifierMark = -1;
  for (auto it = calibration->getObjectPointBegin(); it != calibration->getObjectPointEnd(); ++it)
  {
    if (it->second.getType() != ObjectPoint::CODED_POINT)
      continue;
    const std::int32_t id = it->first;
    if (rules.allowed.count(id))
      continue;
    if (hasIdentifier() && m_identifier == -1 && isIdentifier(id) && (identifierMark == -1 || identifierMark == id))
    {
      identifierMark = id;
      continue;
    }
    report(log, checkText("invalid object point %1").arg(id));
    return false;
  }
  return true;
}

bool CalObject::transformCalibration(Calibration* calibration) const
{
  if (m_type != OBJ_CROSS && m_type != OBJ_PANEL2 && m_type != OBJ_CROSS2)
    return false;
  std::vector<BaPoint3d<double>> measured;
  std::vector<BaPoint3d<double>> nominal;
  const double directions[2] = {M_PI / 4.0, 3.0 * M_PI / 4.0};
  for (std::size_t i = 0; i < 2 && i < m_scales.size(); ++i)
  {
    const Scale& scale = m_scales[i];
    const double h = scale.getDistance() / 2.0;
    const double dx = h * std::cos(directions[i]);
    const double dy = h * std::sin(directions[i]);
    for (std::int32_t id : {scale.getId1(), scale.getId2()})
    {
      const ObjectPoint* point = calibration->getObjectPointP(id);
      if (point)
        measured.emplace_back(point->position, id);
    }
    nominal.emplace_back(BaVec3d<double>(-dx, dy, 0.0), scale.getId1());
    nominal.emplace_back(BaVec3d<double>(dx, -dy, 0.0), scale.getId2());
  }
  Transformation transformation;
  transformation.computeTransformation(measured, nominal, false);
  return calibration->transform(transformation);
}

// ---------------------------------------------------------------------------
// Text form: one line, items separated by one blank.

std::ostream& operator<<(std::ostream& stream, const CalObject& object)
{
  stream << TEXT_VERSION << ' ' << tokenize(TString(object.getName().toUtf8().toStdString()), true) << ' '
         << static_cast<std::uint32_t>(object.getType()) << ' ' << object.getIdentifier() << ' '
         << object.getNumberOfScales();
  const std::ios_base::fmtflags flags = stream.flags();
  for (const CalObject::Scale& scale : object.getScales())
  {
    stream << ' ' << scale.getId1() << ' ' << scale.getId2() << ' ' << std::fixed << scale.getDistance();
    stream.flags(flags);
  }
  stream.unsetf(std::ios_base::floatfield);
  stream << ' ' << object.getExpCoeff() << ' ' << object.getTemperature() << ' ' << object.getEllipseRadius() << ' '
         << object.getEllipseQuality() << ' ' << object.getLense() << ' '
         << static_cast<std::uint32_t>(object.getDefaultBrightness()) << ' '
         << static_cast<std::uint32_t>(object.getDefaultSnapMode());
  return stream;
}

std::istream& operator>>(std::istream& stream, CalObject& object)
{
  std::uint32_t version = 0;
  if (!(stream >> version) || (version != 1 && version != TEXT_VERSION))
  {
    stream.setstate(std::ios_base::badbit);
    return stream;
  }
  std::string nameToken;
  std::uint32_t kind = 0;
  std::int32_t identifier = -1;
  std::uint32_t count = 0;
  if (!(stream >> nameToken >> kind >> identifier >> count))
  {
    stream.setstate(std::ios_base::badbit);
    return stream;
  }
  Object_t type = static_cast<Object_t>(kind);
  if (kind > OBJ_CROSS2 || CalObject::getNumberOfScales(type) != count)
    type = OBJ_UNKNOWN;
  CalObject read(type);
  read.setName(QString::fromUtf8(untokenize(TString(nameToken), true)));
  if (read.hasIdentifier())
    read.setIdentifier(identifier);
  // Values are read even for an object that will not be taken, so that the
  // stream stands behind the whole line.
  for (std::uint32_t i = 0; i < count; ++i)
  {
    std::int32_t id1 = 0, id2 = 0;
    double distance = 0.0;
    if (!(stream >> id1 >> id2 >> distance))
    {
      stream.setstate(std::ios_base::badbit);
      return stream;
    }
    if (type == OBJ_UNKNOWN)
      continue;
    const CalObject::Scale& scale = read.getScale(i);
    if (scale.getId1() == id1 && scale.getId2() == id2)
      read.setScale(i, distance);
    else
      type = OBJ_UNKNOWN;
  }
  double values[5] = {};
  for (double& value : values)
    stream >> value;
  read.setExpCoeff(values[0]);
  read.setTemperature(values[1]);
  read.setEllipseRadius(values[2]);
  read.setEllipseQuality(values[3]);
  read.setLense(values[4]);
  if (version == TEXT_VERSION)
  {
    std::uint32_t brightness = 0, snapMode = 0;
    stream >> brightness >> snapMode;
    if (brightness <= Information::BRIGHTNESS_25)
      read.setDefaultBrightness(static_cast<Information::Brightness_t>(brightness));
    read.setDefaultSnapMode(static_cast<Information::RefSnapMode_t>(snapMode));
  }
  // The writer ends no line, so end-of-file right behind the last number is
  // normal: only a failed read refuses the object.
  if (!stream.fail() && type != OBJ_UNKNOWN)
    object = read;
  return stream;
}

} // namespace Kyb::Cal
