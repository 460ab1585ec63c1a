#include "kyb_unit.h"

#include "kyb_error.h"
#include "kyb_never_destroyed.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <mutex>

namespace Kyb
{
namespace
{
const QString NO_UNIT_ID = QStringLiteral("NO_UNIT");

// The identifiers of all units and the derived units the registry owns.
// Derived units are created on lookup from any thread, hence the lock; it is
// recursive because creating a derived unit registers it under the same lock.
struct Registry
{
  std::recursive_mutex mutex;
  std::map<const Unit*, QString> ids;
  std::map<QString, UnitDiff*> diffUnits;
};

// Built on first use, which is the construction of the first unit kind: so it
// exists before every unit, whatever the order of static initialisation. Never
// destroyed, so that units held in any static can still leave it at exit.
Registry& registry()
{
  static NeverDestroyed<Registry> instance;
  return instance.get();
}

// Number of decimals of a shown value that correspond to `digits` decimals
// of the value before conversion.
template <typename Conversion>
QString formatConverted(double value, unsigned digits, Conversion convert)
{
  const int decimals = static_cast<int>(digits);
  const double step = std::pow(10.0, -decimals);
  double shown = convert(value);
  if (shown == 0.0)
    shown = 0.0; // no sign on a negative zero
  const double change = std::max(std::fabs(shown - convert(value - step)), std::fabs(convert(value + step) - shown));

  const bool finite = std::isfinite(shown);
  const int magnitude =
      finite && shown != 0.0 ? static_cast<int>(std::log10(std::fabs(shown))) : (finite ? INT_MIN : INT_MAX);
  if (magnitude >= 7)
    return QString::number(shown, 'e', 7);

  // A step lost in rounding changes nothing: keep the decimals as given.
  const double ratio = std::log10(step / change);
  const int extra = std::isfinite(ratio) ? static_cast<int>(std::ceil(ratio - 1e-10)) : 0;
  return QString::number(shown, 'f', decimals + std::max(-decimals, extra));
}
} // namespace

// --- Unit -----------------------------------------------------------------------------------------------------------

Unit::Unit(const QString& id)
{
  Registry& reg = registry();
  std::lock_guard lock(reg.mutex);
  reg.ids[this] = id;
}

Unit::~Unit()
{
  Registry& reg = registry();
  std::lock_guard lock(reg.mutex);
  reg.ids.erase(this);
}

QString Unit::toString(double value, unsigned digits, Units_t source, Units_t target) const
{
  return formatConverted(value, digits, [&](double x) { return to(x, source, target); });
}

QString Unit::toString(double internal, unsigned digits, Units_t unit) const
{
  return formatConverted(internal, digits, [&](double x) { return to(x, unit); });
}

QString Unit::toString(double internal, unsigned digits) const
{
  return toString(internal, digits, getDefault());
}

void Unit::setDefault(Units_t unit)
{
  m_default = unit;
}

double Unit::getStepAdjustmentFactor(Units_t) const
{
  return 1.0;
}

QString Unit::getID(const Unit* unit)
{
  if (!unit)
    return NO_UNIT_ID;
  Registry& reg = registry();
  std::lock_guard lock(reg.mutex);
  const auto found = reg.ids.find(unit);
  if (found == reg.ids.end())
    throw ProgError("unknown unit instance", true);
  return found->second;
}

const Unit* Unit::getUnit(const QString& id, bool* known)
{
  if (known)
    *known = true;
  Registry& reg = registry();
  std::lock_guard lock(reg.mutex);
  for (const auto& [unit, unitId] : reg.ids)
    if (unitId == id)
      return unit;
  if (const Unit* derived = UnitDiff::getUnit(id))
    return derived;
  if (id != NO_UNIT_ID && known)
    *known = false;
  return nullptr;
}

QString Unit::getExpCoeffUnitAsAscii()
{
  return QStringLiteral("10^-6 1/K");
}

QString Unit::getExpCoeffUnitAsHtml()
{
  return QStringLiteral("10<sup>-6</sup> K<sup>-1</sup>");
}

// --- UnitLinear -----------------------------------------------------------------------------------------------------

UnitLinear::UnitLinear(const QString& id) : Unit(id) {}

UnitLinear::~UnitLinear() = default;

const UnitEntry& UnitLinear::entry(Units_t unit, const char* function, const char* message) const
{
  const auto found = m_units.find(unit);
  if (found == m_units.end())
    progError(function, __FILE_NAME__, __LINE__, message);
  return found->second;
}

double UnitLinear::to(double value, Units_t source, Units_t target) const
{
  const UnitEntry& in = entry(source, __PRETTY_FUNCTION__, "wrong unit 1");
  const UnitEntry& out = entry(target, __PRETTY_FUNCTION__, "wrong unit 2");
  return ((value - in.offset) * in.factor) / out.factor + out.offset;
}

double UnitLinear::to(double internal, Units_t unit) const
{
  const UnitEntry& out = entry(unit, __PRETTY_FUNCTION__, "wrong unit");
  return internal / out.factor + out.offset;
}

double UnitLinear::to(double internal) const
{
  return internal / m_defaultFactor + m_defaultOffset;
}

double UnitLinear::from(double shown, Units_t unit) const
{
  const UnitEntry& in = entry(unit, __PRETTY_FUNCTION__, "wrong unit");
  return (shown - in.offset) * in.factor;
}

double UnitLinear::from(double shown) const
{
  return (shown - m_defaultOffset) * m_defaultFactor;
}

QString UnitLinear::getUName(Units_t unit) const
{
  return entry(unit, __PRETTY_FUNCTION__, "wrong unit").name;
}

bool UnitLinear::getUnitByName(const QString& name, Units_t* unit) const
{
  for (const auto& [number, candidate] : m_units)
  {
    if (candidate.name == name)
    {
      *unit = number;
      return true;
    }
  }
  return false;
}

std::vector<Unit::Units_t> UnitLinear::getUnits() const
{
  std::vector<Units_t> units;
  units.reserve(m_units.size());
  for (const auto& item : m_units)
    units.push_back(item.first);
  return units;
}

void UnitLinear::setDefault(Units_t unit)
{
  const UnitEntry& chosen = entry(unit, __PRETTY_FUNCTION__, "wrong unit");
  setName(chosen.name);
  m_defaultFactor = chosen.factor;
  m_defaultOffset = chosen.offset;
  Unit::setDefault(unit);
}

double UnitLinear::getStepAdjustmentFactor(Units_t unit) const
{
  double factor = entry(unit, __PRETTY_FUNCTION__, "wrong unit").factor;
  // Scaling by ten never brings these into range.
  if (!(factor > 0.0) || !std::isfinite(factor))
    return 1.0;
  while (factor < 0.5)
    factor *= 10.0;
  while (factor > 5.0)
    factor /= 10.0;
  return factor;
}

int UnitLinear::digitDifferenceToInternal(Units_t unit) const
{
  return static_cast<int>(std::ceil(std::log10(to(1.0, unit) - to(0.0, unit)) - 1e-10));
}

void UnitLinear::addUnit(Units_t unit, const UnitEntry& unitEntry)
{
  m_units.insert_or_assign(unit, unitEntry);
}

// --- UnitDiff -------------------------------------------------------------------------------------------------------

UnitDiff::UnitDiff(const Unit* base, const QString& suffix) : UnitLinear(getID(base, suffix))
{
  Registry& reg = registry();
  std::lock_guard lock(reg.mutex);
  if (!reg.diffUnits.try_emplace(Unit::getID(this), this).second)
    throw ProgError(__PRETTY_FUNCTION__, __FILE_NAME__, __LINE__, "multiple instance of diff unit");

  const QString nameSuffix = suffix.isEmpty() ? QString() : QLatin1Char('/') + suffix;
  for (const Units_t unit : base->getUnits())
  {
    const double factor = base->from(1.0, unit) - base->from(0.0, unit);
    // A rate or difference has no zero point of its own, so no offset.
    addUnit(unit, UnitEntry(base->getUName(unit) + nameSuffix, factor));
  }
  setDefault(base->getDefault());
}

UnitDiff::~UnitDiff()
{
  Registry& reg = registry();
  std::lock_guard lock(reg.mutex);
  const auto id = reg.ids.find(this);
  if (id == reg.ids.end())
    return;
  const auto found = reg.diffUnits.find(id->second);
  if (found != reg.diffUnits.end() && found->second == this)
    reg.diffUnits.erase(found);
}

QString UnitDiff::getID(const Unit* base, const QString& suffix)
{
  return QStringLiteral("DIFF_%1_%2").arg(Unit::getID(base), suffix);
}

const Unit* UnitDiff::getUnit(const Unit* base, const QString& suffix)
{
  if (suffix == QLatin1String("s"))
  {
    if (base == &uLength)
      return &uVelocity;
    if (base == &uStrain)
      return &uStrainVelocity;
    if (base == &uAngle)
      return &uAngleVelocity;
  }
  Registry& reg = registry();
  std::lock_guard lock(reg.mutex);
  const auto found = reg.diffUnits.find(getID(base, suffix));
  if (found != reg.diffUnits.end())
    return found->second;
  return new UnitDiff(base, suffix);
}

const Unit* UnitDiff::getUnit(const QString& id)
{
  Registry& reg = registry();
  std::lock_guard lock(reg.mutex);
  // Identifiers may begin with the prefix of two units (STRAIN and
  // STRAIN_VELOCITY): the longest prefix names the base.
  const Unit* base = nullptr;
  qsizetype prefixLength = 0;
  for (const auto& [unit, unitId] : reg.ids)
  {
    const QString prefix = getID(unit, QString());
    if (prefix.size() > prefixLength && id.startsWith(prefix))
    {
      base = unit;
      prefixLength = prefix.size();
    }
  }
  return base ? getUnit(base, id.mid(prefixLength)) : nullptr;
}

void UnitDiff::clearUnits()
{
  Registry& reg = registry();
  std::lock_guard lock(reg.mutex);
  while (!reg.diffUnits.empty())
    delete reg.diffUnits.begin()->second;
}

} // namespace Kyb
