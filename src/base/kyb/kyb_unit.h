#pragma once

#include "kyb_global.h"

#include <QString>
#include <cstdint>
#include <map>
#include <vector>

namespace Kyb
{
enum Application_t : std::int32_t;

// One unit of a kind: internal value = (shown value - offset) * factor.
struct UnitEntry
{
  UnitEntry(const QString& name, double factor, double offset = 0.0) : name(name), factor(factor), offset(offset) {}

  QString name;
  double factor;
  double offset;
};

// A kind of physical quantity. Values are held in the kind's internal unit and
// converted only for display and input. Every unit built with an identifier is
// registered under it, so stored files can name the kind and find it again.
class KYB_EXPORT Unit
{
public:
  // Stored in files: the numbers never change. Several kinds reuse numbers.
  enum Units_t
  {
    MM = 0,
    UM = 1,
    M = 2,
    INCH = 3,
    FT = 4,
    DEG_C = 5,
    KELVIN = 6,
    DEG_R = 7,
    DEG_F = 8,
    DEG = 9,
    SEC = 10,
    MSEC = 11,
    MINUTE = 12,
    HOUR = 13,
    MPA = 14,
    BAR = 15,
    PIXEL = 16,
    USEC = 17,
    MIL = 18,
    MM_PER_S = 19,
    UM_PER_S = 20,
    M_PER_S = 21,
    FT_PER_S = 22,
    FT_PER_MIN = 23,
    KM_PER_H = 24,
    MILE_PER_H = 25,
    MM_PER_S2 = 26,
    UM_PER_S2 = 27,
    M_PER_S2 = 28,
    FT_PER_S2 = 29,
    PERCENT = 30,
    PERMILLE = 31,
    UM_PER_M = 32,
    MM2 = 33,
    UM2 = 34,
    M2 = 35,
    INCH2 = 36,
    FT2 = 37,
    MIL2 = 38,
    MM3 = 39,
    UM3 = 40,
    M3 = 41,
    LITRE = 42,
    INCH3 = 43,
    FT3 = 44,
    FRACTION_PERCENT = 47,
    FRACTION_PERMILLE = 48,
    PER_MM = 49,
    PER_UM = 50,
    PER_M = 51,
    PER_INCH = 52,
    PER_FT = 53,
    PER_MIL = 54,
    DEG_PER_S = 55,
    DEG_PER_MIN = 56,
    DEG_PER_H = 57,
    DEG_PER_S2 = 58,
    GRAVITY = 59
  };

  // Copies are not registered: getID of a copy is a programming error.
  Unit(const Unit& other) = default;
  Unit& operator=(const Unit& other) = default;

  virtual double to(double value, Units_t source, Units_t target) const = 0;
  virtual double to(double internal, Units_t unit) const = 0;
  virtual double to(double internal) const = 0;
  virtual double from(double shown, Units_t unit) const = 0;
  virtual double from(double shown) const = 0;

  // The text shows as many decimals in the target unit as `digits` decimals
  // mean in the source unit.
  virtual QString toString(double value, unsigned digits, Units_t source, Units_t target) const;
  virtual QString toString(double internal, unsigned digits, Units_t unit) const;
  virtual QString toString(double internal, unsigned digits) const;

  virtual QString getUName(Units_t unit) const = 0;
  virtual bool getUnitByName(const QString& name, Units_t* unit) const = 0;
  virtual std::vector<Units_t> getUnits() const = 0;
  virtual void setDefault(Units_t unit);
  virtual double getStepAdjustmentFactor(Units_t unit) const;

  const QString& getName() const { return m_name; }
  Units_t getDefault() const { return m_default; }

  // "NO_UNIT" for null; an unregistered unit is a programming error.
  static QString getID(const Unit* unit);
  // Resolves registered and derived identifiers. Identifiers come from stored
  // files, so an unknown one is not fatal: the result is null and *known is
  // set false. "NO_UNIT" gives null with *known true.
  static const Unit* getUnit(const QString& id, bool* known = nullptr);

  // The unit kinds an application offers in its unit settings, in display order.
  static std::vector<Unit*> getAvailableUnitsForApplication(Application_t application);

  // The unit of a thermal expansion coefficient.
  static QString getExpCoeffUnitAsAscii();
  static QString getExpCoeffUnitAsHtml();

protected:
  explicit Unit(const QString& id);
  virtual ~Unit();

  void setName(const QString& name) { m_name = name; }

private:
  Units_t m_default = MM;
  QString m_name;
};

// A unit kind described by a table of linear units.
class KYB_EXPORT UnitLinear : public Unit
{
public:
  explicit UnitLinear(const QString& id);
  UnitLinear(const UnitLinear& other) = default;
  UnitLinear& operator=(const UnitLinear& other) = default;
  ~UnitLinear() override;

  double to(double value, Units_t source, Units_t target) const override;
  double to(double internal, Units_t unit) const override;
  double to(double internal) const override;
  double from(double shown, Units_t unit) const override;
  double from(double shown) const override;

  QString getUName(Units_t unit) const override;
  bool getUnitByName(const QString& name, Units_t* unit) const override;
  std::vector<Units_t> getUnits() const override;
  void setDefault(Units_t unit) override;
  double getStepAdjustmentFactor(Units_t unit) const override;

  // Decimals that one step of the unit is away from the internal unit:
  // 3 for um on the length kind, -3 for m.
  int digitDifferenceToInternal(Units_t unit) const;

  // Adds a unit or replaces the entry of that number.
  void addUnit(Units_t unit, const UnitEntry& entry);

protected:
  const UnitEntry& entry(Units_t unit, const char* function, const char* message) const;

private:
  std::map<Units_t, UnitEntry> m_units;
  double m_defaultFactor = 1.0;
  double m_defaultOffset = 0.0;
};

// A derived unit: a base kind per suffix, shown like "mm/K". Derived units are
// created on the first lookup of their identifier "DIFF_<base>_<suffix>" and
// live until clearUnits.
class KYB_EXPORT UnitDiff : public UnitLinear
{
public:
  UnitDiff(const Unit* base, const QString& suffix);
  UnitDiff& operator=(const UnitDiff& other) = default;
  ~UnitDiff() override;

  // Per second of length, strain and angle are kinds of their own.
  static const Unit* getUnit(const Unit* base, const QString& suffix);
  // Null when no registered unit is the base of the identifier.
  static const Unit* getUnit(const QString& id);
  // Destroys every derived unit; the library shutdown calls it.
  static void clearUnits();

private:
  UnitDiff(const UnitDiff&) = delete;

  static QString getID(const Unit* base, const QString& suffix);
};

// The unit kinds. Each exists once, as the exported object named below.
#define KYB_DECLARE_UNIT_KIND(Kind)                                                                                    \
  class KYB_EXPORT Kind : public UnitLinear                                                                            \
  {                                                                                                                    \
  public:                                                                                                              \
    Kind();                                                                                                            \
    Kind& operator=(const Kind& other) = default;                                                                      \
    ~Kind() override;                                                                                                  \
                                                                                                                       \
  private:                                                                                                             \
    Kind(const Kind&) = delete;                                                                                        \
  };

KYB_DECLARE_UNIT_KIND(UnitLength)
KYB_DECLARE_UNIT_KIND(UnitTemp)
KYB_DECLARE_UNIT_KIND(UnitAngle)
KYB_DECLARE_UNIT_KIND(UnitTime)
KYB_DECLARE_UNIT_KIND(UnitStrain)
KYB_DECLARE_UNIT_KIND(UnitPress)
KYB_DECLARE_UNIT_KIND(UnitShutter)
KYB_DECLARE_UNIT_KIND(UnitVelocity)
KYB_DECLARE_UNIT_KIND(UnitAcceleration)
KYB_DECLARE_UNIT_KIND(UnitStrainVelocity)
KYB_DECLARE_UNIT_KIND(UnitStrainAcceleration)
KYB_DECLARE_UNIT_KIND(UnitArea)
KYB_DECLARE_UNIT_KIND(UnitVolume)
KYB_DECLARE_UNIT_KIND(UnitFraction)
KYB_DECLARE_UNIT_KIND(UnitCurvature)
KYB_DECLARE_UNIT_KIND(UnitAngleVelocity)
KYB_DECLARE_UNIT_KIND(UnitAngleAcceleration)

#undef KYB_DECLARE_UNIT_KIND

// Lengths on figures, which can also be shown in pixels at a set resolution.
class KYB_EXPORT UnitFigure : public UnitLinear
{
public:
  UnitFigure();
  UnitFigure& operator=(const UnitFigure& other) = default;
  ~UnitFigure() override;

  unsigned getDPI() const { return m_dpi; }
  void setDPI(unsigned dpi);

private:
  UnitFigure(const UnitFigure&) = delete;

  unsigned m_dpi = 72;
};

extern KYB_EXPORT UnitLength uLength;
extern KYB_EXPORT UnitTemp uTemp;
extern KYB_EXPORT UnitAngle uAngle;
extern KYB_EXPORT UnitTime uTime;
extern KYB_EXPORT UnitStrain uStrain;
extern KYB_EXPORT UnitPress uPress;
extern KYB_EXPORT UnitFigure uFigure;
extern KYB_EXPORT UnitShutter uShutter;
extern KYB_EXPORT UnitVelocity uVelocity;
extern KYB_EXPORT UnitAcceleration uAccel;
extern KYB_EXPORT UnitStrainVelocity uStrainVelocity;
extern KYB_EXPORT UnitStrainAcceleration uStrainAccel;
extern KYB_EXPORT UnitArea uArea;
extern KYB_EXPORT UnitVolume uVolume;
extern KYB_EXPORT UnitFraction uFraction;
extern KYB_EXPORT UnitCurvature uCurvature;
extern KYB_EXPORT UnitAngleVelocity uAngleVelocity;
extern KYB_EXPORT UnitAngleAcceleration uAngleAccel;

} // namespace Kyb
