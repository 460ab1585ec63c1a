#pragma once

#include "KybConfigArray.h"

#include <algorithm>

namespace Kyb
{
// A number array whose elements lie in an inclusive range. A loaded line with
// an element outside the range keeps the whole array; reset and the defaults
// are not compared with the range.
template <typename T>
class KYBCONFIG_EXPORT CfgNumArray : public CfgArray<T>
{
public:
  using typename CfgItem::Flags;

  CfgNumArray(const TString& key, const QString& name, T min, T max, const std::vector<T>& defaultArray, T step,
              Flags flags)
      : CfgArray<T>(key, name, defaultArray, flags),
        m_min(min),
        m_max(max),
        m_step(step)
  {
    if (!(min < max))
      fail("CfgNumArray", __LINE__, "Range error: Data min/max");
    checkRange(defaultArray, "CfgNumArray", __LINE__);
  }

  CfgNumArray(const TString& key, const QString& name, T min, T max, const T& defaultValue, T step, unsigned int size,
              bool fixedSize, Flags flags)
      : CfgArray<T>(key, name, defaultValue, size, fixedSize, flags),
        m_min(min),
        m_max(max),
        m_step(step)
  {
    if (!(min < max) || !inRange(defaultValue))
      fail("CfgNumArray", __LINE__, "Range error: Data value");
  }

  bool load(std::istream& in, unsigned int /*version*/) override
  {
    std::vector<T> list;
    if (this->readArray(in, list) && std::all_of(list.begin(), list.end(), [this](T v) { return inRange(v); }))
      this->takeArray(std::move(list));
    return CfgText::discardLine(in);
  }

  bool save(std::ostream& out) const override
  {
    checkRange(this->getArray(), "save", __LINE__);
    return CfgArray<T>::save(out);
  }

  void setArray(const std::vector<T>& array) override
  {
    if (this->getFixedSize() && array.size() != this->getSize())
      fail("setArray", __LINE__, "Range error: Fixed size");
    checkRange(array, "setArray", __LINE__);
    CfgArray<T>::setArray(array);
  }

  void setValue(unsigned int index, const T& value) override
  {
    this->checkIndex(index, "setValue", __LINE__);
    checkValue(value, "setValue", __LINE__);
    CfgArray<T>::setValue(index, value);
  }

  void addValue(const T& value) override
  {
    this->checkNotFixed("addValue", __LINE__);
    checkValue(value, "addValue", __LINE__);
    CfgArray<T>::addValue(value);
  }

  T getMin() const { return m_min; }
  T getMax() const { return m_max; }
  T getStep() const { return m_step; }
  bool inRange(T value) const { return !(value < m_min) && !(m_max < value); }

private:
  void checkValue(T value, const char* operation, unsigned int line) const
  {
    if (!inRange(value))
      fail(operation, line, "Range error: Data value");
  }

  void checkRange(const std::vector<T>& array, const char* operation, unsigned int line) const
  {
    for (const T value : array)
      checkValue(value, operation, line);
  }

  [[noreturn]] static void fail(const char* operation, unsigned int line, const char* message)
  {
    cfgProgError("CfgNumArray", CfgTypeName<T>::name, operation, "KybConfigNumArray", line, message);
  }

  T m_min;
  T m_max;
  T m_step;
};

extern template class CfgNumArray<int>;
extern template class CfgNumArray<double>;

class KYBCONFIG_EXPORT CfgIntArray : public CfgNumArray<int>
{
public:
  using CfgNumArray<int>::CfgNumArray;
  ~CfgIntArray() override;
};

// Digits is the number of decimals the editor shows; the file always holds
// six significant digits.
class KYBCONFIG_EXPORT CfgDblArray : public CfgNumArray<double>
{
public:
  CfgDblArray(const TString& key, const QString& name, double min, double max, const std::vector<double>& defaultArray,
              double step, unsigned int digits, Flags flags);
  CfgDblArray(const TString& key, const QString& name, double min, double max, double defaultValue, double step,
              unsigned int digits, unsigned int size, bool fixedSize, Flags flags);
  ~CfgDblArray() override;

  unsigned int getDigits() const { return m_digits; }

private:
  unsigned int m_digits;
};

} // namespace Kyb
