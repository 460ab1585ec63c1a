#pragma once

#include "KybConfigItem.h"
#include "kyb_cfg_level.h"

namespace Kyb
{
// A list of values. The default is either a default array (the item is then
// always of fixed size) or a single value repeated a default number of times.
// The line holds the count and the elements; every load is tolerant.
template <typename T>
class KYBCONFIG_EXPORT CfgArray : public CfgItem
{
public:
  CfgArray(const TString& key, const QString& name, const std::vector<T>& defaultArray, Flags flags)
      : CfgItem(key, name, flags),
        m_array(defaultArray),
        m_defaultArray(defaultArray),
        m_defaultValue(),
        m_defaultSize(static_cast<unsigned int>(defaultArray.size())),
        m_single(false),
        m_fixedSize(true)
  {}

  CfgArray(const TString& key, const QString& name, const T& defaultValue, unsigned int size, bool fixedSize,
           Flags flags)
      : CfgItem(key, name, flags),
        m_array(size, defaultValue),
        m_defaultValue(defaultValue),
        m_defaultSize(size),
        m_single(true),
        m_fixedSize(fixedSize)
  {}

  bool load(std::istream& in, unsigned int /*version*/) override
  {
    std::vector<T> list;
    if (readArray(in, list))
      takeArray(std::move(list));
    return CfgText::discardLine(in);
  }

  bool save(std::ostream& out) const override
  {
    CfgText::beginLine(out, *this);
    CfgText::writeValue(out, getSize());
    if (out.good())
    {
      for (auto element = m_array.begin(); element != m_array.end() && !out.fail(); ++element)
      {
        out << ' ';
        CfgText::writeValue(out, *element);
      }
    }
    return CfgText::endLine(out);
  }

  void reset() override
  {
    m_array = m_single ? std::vector<T>(m_defaultSize, m_defaultValue) : m_defaultArray;
    setModified();
  }

  virtual void setArray(const std::vector<T>& array)
  {
    if (m_fixedSize && array.size() != m_array.size())
      fail("setArray", __LINE__, "Range error: Array size");
    takeArray(std::vector<T>(array));
  }

  virtual void setValue(unsigned int index, const T& value)
  {
    checkIndex(index, "setValue", __LINE__);
    m_array[index] = value;
    setModified();
  }

  virtual void addValue(const T& value)
  {
    checkNotFixed("addValue", __LINE__);
    m_array.push_back(value);
    setModified();
  }

  virtual void deleteValue(unsigned int index)
  {
    checkNotFixed("deleteValue", __LINE__);
    checkIndex(index, "deleteValue", __LINE__);
    m_array.erase(m_array.begin() + index);
    setModified();
  }

  virtual void clear()
  {
    checkNotFixed("clear", __LINE__);
    m_array.clear();
    setModified();
  }

  const std::vector<T>& getArray() const { return m_array; }
  unsigned int getSize() const { return static_cast<unsigned int>(m_array.size()); }

  const T& getValue(unsigned int index) const
  {
    checkIndex(index, "getValue", __LINE__);
    return m_array[index];
  }

  const std::vector<T>& getDefaultArray() const
  {
    checkDefaultArray("getDefaultArray", __LINE__);
    return m_defaultArray;
  }

  const T& getDefaultValue() const
  {
    if (!m_single)
      fail("getDefaultValue", __LINE__, "No single default value");
    return m_defaultValue;
  }

  const T& getDefaultValue(unsigned int index) const
  {
    checkDefaultArray("getDefaultValue", __LINE__);
    if (index >= m_defaultArray.size())
      fail("getDefaultValue", __LINE__, "Range error: Index");
    return m_defaultArray[index];
  }

  unsigned int getDefaultSize() const { return m_defaultSize; }
  unsigned int getFixedSize() const { return m_fixedSize ? 1 : 0; }
  unsigned int getSingleFlag() const { return m_single ? 1 : 0; }

protected:
  // Reads the count and that many elements. False, with the array to stay
  // as it is, for a count that does not parse, a count of 0, another count
  // than a fixed size allows, or elements that do not all parse or end with
  // the stream, whose state is then cleared for the discarding of the line.
  bool readArray(std::istream& in, std::vector<T>& list) const
  {
    unsigned int count = 0;
    CfgText::readValue(in, count);
    const bool countUsable = !in.fail() && count != 0 && !(m_fixedSize && count != m_array.size());
    // No storage is set aside for the count: a damaged one ends with the stream.
    while (countUsable && list.size() < count && in.good())
    {
      T element{};
      CfgText::readValue(in, element);
      list.push_back(std::move(element));
    }
    if (countUsable && in.good())
      return true;
    in.clear();
    return false;
  }

  void takeArray(std::vector<T>&& array)
  {
    m_array = std::move(array);
    setModified();
  }

  void checkIndex(unsigned int index, const char* operation, unsigned int line) const
  {
    if (index >= m_array.size())
      fail(operation, line, "Range error: Index");
  }

  void checkNotFixed(const char* operation, unsigned int line) const
  {
    if (m_fixedSize)
      fail(operation, line, "Range error: Fixed size");
  }

private:
  void checkDefaultArray(const char* operation, unsigned int line) const
  {
    if (m_single)
      fail(operation, line, "No default array");
  }

  [[noreturn]] static void fail(const char* operation, unsigned int line, const char* message)
  {
    cfgProgError("CfgArray", CfgTypeName<T>::name, operation, "KybConfigArray", line, message);
  }

  std::vector<T> m_array;
  std::vector<T> m_defaultArray;
  T m_defaultValue;
  unsigned int m_defaultSize;
  bool m_single;
  bool m_fixedSize;
};

// Whether a template is used. A fresh entry has no name, the user level and
// is used.
class KYBCONFIG_EXPORT TemplateUseEntry
{
public:
  TemplateUseEntry() = default;
  TemplateUseEntry(const QString& name, Cfg::Level level, bool used) : m_name(name), m_level(level), m_used(used) {}

  const QString& getName() const { return m_name; }
  void setName(const QString& name) { m_name = name; }
  Cfg::Level getConfigLevel() const { return m_level; }
  void setConfigLevel(Cfg::Level level) { m_level = level; }
  bool getUsed() const { return m_used; }
  void setUsed(bool used) { m_used = used; }

  bool operator==(const TemplateUseEntry& other) const = default;

private:
  QString m_name;
  Cfg::Level m_level = Cfg::USER_LEVEL;
  bool m_used = true;
};

template <>
struct CfgTypeName<TemplateUseEntry>
{
  static constexpr const char* name = "class Kyb::TemplateUseEntry";
};

// Text form "1 <name token> <level> <used 0 or 1>". Reading changes the entry
// only when all four fields were read, and otherwise leaves the stream failed.
KYBCONFIG_EXPORT std::ostream& operator<<(std::ostream& out, const TemplateUseEntry& entry);
KYBCONFIG_EXPORT std::istream& operator>>(std::istream& in, TemplateUseEntry& entry);

extern template class CfgArray<int>;
extern template class CfgArray<double>;
extern template class CfgArray<QString>;
extern template class CfgArray<TemplateUseEntry>;

// The "in use" settings of templates; a template without an entry is used
// when the item says so by default.
class KYBCONFIG_EXPORT CfgTemplateUseArray : public CfgArray<TemplateUseEntry>
{
public:
  CfgTemplateUseArray(const TString& key, const QString& name, bool usedByDefault, Flags flags);
  ~CfgTemplateUseArray() override;

  bool isTemplateUsed(const QString& name, Cfg::Level level) const;
  bool isTemplateUsedByDefault() const { return m_usedByDefault; }

private:
  bool m_usedByDefault;
};

} // namespace Kyb
