#pragma once

#include "KybConfigItem.h"

namespace Kyb
{
class Unit;

// A number item with an inclusive range. The range is checked whenever a
// value or default is set and before the value is saved; a number from a
// file outside the range, or one that does not parse, is dropped.
template <typename T>
class KYBCONFIG_EXPORT CfgNum : public CfgSimple<T>
{
public:
  using typename CfgItem::Flags;

  CfgNum(const TString& key, const QString& name, T min, T max, T value, T step, Flags flags)
      : CfgSimple<T>(key, name, value, flags),
        m_min(min),
        m_max(max),
        m_step(step)
  {
    if (!(min < max) || !inRange(value))
      rangeError("CfgNum", __LINE__);
  }

  bool load(std::istream& in, unsigned int /*version*/) override
  {
    T value{};
    if (CfgText::readTolerant(in, value) && inRange(value))
    {
      this->m_value = value;
      this->setModified();
    }
    return CfgText::discardLine(in);
  }

  bool save(std::ostream& out) const override
  {
    if (!inRange(this->m_value))
      rangeError("save", __LINE__);
    CfgText::beginLine(out, *this);
    CfgText::writeValue(out, this->m_value);
    return CfgText::endLine(out);
  }

  void setValue(const T& value) override
  {
    if (!inRange(value))
      rangeError("setValue", __LINE__);
    CfgSimple<T>::setValue(value);
  }

  // Checked as well, so that a bad default surfaces here and never as a
  // failing save after a reset.
  void setDefault(const T& value)
  {
    if (!inRange(value))
      rangeError("setDefault", __LINE__);
    CfgSimple<T>::setDefault(value);
  }

  T getMin() const { return m_min; }
  T getMax() const { return m_max; }
  T getStep() const { return m_step; }
  bool inRange(T value) const { return !(value < m_min) && !(m_max < value); }

private:
  [[noreturn]] static void rangeError(const char* operation, unsigned int line)
  {
    cfgProgError("CfgNum", CfgTypeName<T>::name, operation, "KybConfigNum", line, "Range error: Data value");
  }

  T m_min;
  T m_max;
  T m_step;
};

extern template class CfgNum<char>;
extern template class CfgNum<short>;
extern template class CfgNum<int>;
extern template class CfgNum<unsigned int>;
extern template class CfgNum<qint64>;
extern template class CfgNum<float>;
extern template class CfgNum<double>;

// The concrete number items take minimum, maximum, value and step (and the
// digits of floating-point items) between name and flags.

// An 8-bit signed number.
class KYBCONFIG_EXPORT CfgChar : public CfgNum<char>
{
public:
  using CfgNum<char>::CfgNum;
  ~CfgChar() override;
};

class KYBCONFIG_EXPORT CfgShort : public CfgNum<short>
{
public:
  using CfgNum<short>::CfgNum;
  ~CfgShort() override;
};

class KYBCONFIG_EXPORT CfgInt : public CfgNum<int>
{
public:
  using CfgNum<int>::CfgNum;
  ~CfgInt() override;
};

class KYBCONFIG_EXPORT CfgUInt : public CfgNum<unsigned int>
{
public:
  using CfgNum<unsigned int>::CfgNum;
  ~CfgUInt() override;
};

class KYBCONFIG_EXPORT CfgInt64 : public CfgNum<qint64>
{
public:
  using CfgNum<qint64>::CfgNum;
  ~CfgInt64() override;
};

// Digits is the number of decimals the editor shows; the file always holds
// six significant digits.
class KYBCONFIG_EXPORT CfgFloat : public CfgNum<float>
{
public:
  CfgFloat(const TString& key, const QString& name, float min, float max, float value, float step, unsigned int digits,
           Flags flags);
  ~CfgFloat() override;

  unsigned int getDigits() const { return m_digits; }

private:
  unsigned int m_digits;
};

class KYBCONFIG_EXPORT CfgDbl : public CfgNum<double>
{
public:
  CfgDbl(const TString& key, const QString& name, double min, double max, double value, double step,
         unsigned int digits, Flags flags);
  ~CfgDbl() override;

  unsigned int getDigits() const { return m_digits; }

private:
  unsigned int m_digits;
};

// A double that editors show in a physical unit; the unit is not owned and
// copies share it.
class KYBCONFIG_EXPORT CfgUnit : public CfgDbl
{
public:
  CfgUnit(const TString& key, const QString& name, const Unit& unit, double min, double max, double value, double step,
          unsigned int digits, Flags flags);
  ~CfgUnit() override;

  const Unit& getUnit() const { return *m_unit; }

private:
  const Unit* m_unit;
};

} // namespace Kyb
