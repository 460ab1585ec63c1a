#pragma once

#include "KybConfigItem.h"

#include <memory>
#include <vector>

namespace Kyb
{
class CfgChar;
class CfgShort;
class CfgInt;
class CfgUInt;
class CfgInt64;
class CfgFloat;
class CfgDbl;
class CfgUnit;
class CfgList;
class CfgIntArray;
class CfgDblArray;
class CfgTemplateUseArray;
class Unit;

// An inner node of the configuration tree. It owns its children, keeps them
// in the order they were added (the order of the file), and reads and writes
// the configuration text file "# K.Y.B. Configuration file v2".
class KYBCONFIG_EXPORT CfgNode : public CfgItem
{
public:
  CfgNode(const TString& key, const QString& name, Flags flags);
  CfgNode(const CfgNode&) = delete;
  CfgNode& operator=(const CfgNode&) = delete;
  ~CfgNode() override;

  // The section of this node; the opening tag has been read.
  bool load(std::istream& in, unsigned int version) override;
  bool save(std::ostream& out) const override;
  void reset() override;

  // A whole configuration file. Values read before a failure stay set.
  bool load(const QString& fileName);
  // Replaces the file only when the whole tree was written.
  bool save(const QString& fileName) const;
  // The text of a whole file, header line first.
  bool loadFile(std::istream& in);

  void setOpen(bool open) { m_open = open; }
  bool isOpen() const { return m_open; }

  unsigned int getSize() const { return static_cast<unsigned int>(m_children.size()); }
  CfgItem* getItem(unsigned int index) const;
  // A path relative to this node, parts separated by '/'.
  CfgItem* getItem(const TString& path) const;

  // The key of each added item is this node's key, '/' and the given key,
  // which may lead through existing sub-nodes.
  CfgNode* addNode(const TString& key, const QString& name, Flags flags);
  CfgBool* addBool(const TString& key, const QString& name, bool value, Flags flags);
  CfgChar* addChar(const TString& key, const QString& name, char min, char max, char value, char step, Flags flags);
  CfgShort* addShort(const TString& key, const QString& name, short min, short max, short value, short step,
                     Flags flags);
  CfgInt* addInt(const TString& key, const QString& name, int min, int max, int value, int step, Flags flags);
  CfgUInt* addUInt(const TString& key, const QString& name, unsigned int min, unsigned int max, unsigned int value,
                   unsigned int step, Flags flags);
  CfgInt64* addInt64(const TString& key, const QString& name, qint64 min, qint64 max, qint64 value, qint64 step,
                     Flags flags);
  CfgFloat* addFloat(const TString& key, const QString& name, float min, float max, float value, float step,
                     unsigned int digits, Flags flags);
  CfgDbl* addDbl(const TString& key, const QString& name, double min, double max, double value, double step,
                 unsigned int digits, Flags flags);
  CfgUnit* addUnit(const TString& key, const QString& name, const Unit& unit, double min, double max, double value,
                   double step, unsigned int digits, Flags flags);
  CfgString* addString(const TString& key, const QString& name, const QString& value, unsigned int lines, Flags flags);
  CfgStringVector* addStringVector(const TString& key, const QString& name, const std::vector<QString>& values,
                                   Flags flags);
  CfgFont* addFont(const TString& key, const QString& name, const Font& font, Flags flags);
  CfgFileName* addFileName(const TString& key, const QString& name, const QString& value, KybFileMode_t fileMode,
                           Flags flags);
  CfgList* addList(const TString& key, const QString& name, const std::vector<QString>& entries, int value,
                   Flags flags);
  CfgColor* addColor(const TString& key, const QString& name, const Color& color, Flags flags);
  CfgIntArray* addIntArray(const TString& key, const QString& name, int min, int max, const std::vector<int>& values,
                           int step, Flags flags);
  CfgIntArray* addIntArray(const TString& key, const QString& name, int min, int max, int value, int step,
                           unsigned int size, bool fixedSize, Flags flags);
  CfgDblArray* addDblArray(const TString& key, const QString& name, double min, double max,
                           const std::vector<double>& values, double step, unsigned int digits, Flags flags);
  CfgDblArray* addDblArray(const TString& key, const QString& name, double min, double max, double value, double step,
                           unsigned int digits, unsigned int size, bool fixedSize, Flags flags);
  // Any used-by-default value other than 0 means true.
  CfgTemplateUseArray* addTemplateUseArray(const TString& key, const QString& name, double usedByDefault, Flags flags);
  // For settings of further value types.
  template <typename T>
  CfgSimple<T>* addSimple(const TString& key, const QString& name, const T& value, Flags flags)
  {
    return addNew(new CfgSimple<T>(childKey(key), name, value, flags));
  }

  // Each get ends the program when the path names nothing or another type.
  CfgNode* getNode(const TString& path) const;
  CfgBool* getBool(const TString& path) const;
  CfgChar* getChar(const TString& path) const;
  CfgShort* getShort(const TString& path) const;
  CfgInt* getInt(const TString& path) const;
  CfgUInt* getUInt(const TString& path) const;
  CfgInt64* getInt64(const TString& path) const;
  CfgFloat* getFloat(const TString& path) const;
  CfgDbl* getDbl(const TString& path) const;
  CfgUnit* getUnit(const TString& path) const;
  CfgString* getString(const TString& path) const;
  CfgStringVector* getStringVector(const TString& path) const;
  CfgFont* getFont(const TString& path) const;
  CfgFileName* getFileName(const TString& path) const;
  CfgList* getList(const TString& path) const;
  CfgColor* getColor(const TString& path) const;
  CfgIntArray* getIntArray(const TString& path) const;
  CfgDblArray* getDblArray(const TString& path) const;
  CfgTemplateUseArray* getTemplateUseArray(const TString& path) const;
  template <typename T>
  CfgSimple<T>* getSimple(const TString& path) const
  {
    return typedItem<CfgSimple<T>>(path, "Kyb::CfgNode::getSimple", "Invalid Simple '%1'");
  }

private:
  TString childKey(const TString& key) const;
  // Files an item that carries its full key; the node takes it over.
  void addItem(CfgItem* item);
  template <class Item>
  Item* addNew(Item* item)
  {
    addItem(item);
    return item;
  }
  // The item at a path, or null; a path with an empty part names nothing.
  CfgItem* findItem(const std::string& path) const;
  CfgItem* findChild(const std::string& localKey) const;
  template <class Item>
  Item* typedItem(const TString& path, const char* function, const char* message) const
  {
    if (auto* item = dynamic_cast<Item*>(getItem(path)))
      return item;
    failLookup(path, function, message);
  }
  [[noreturn]] static void failLookup(const TString& path, const char* function, const char* message);
  static bool skipSection(std::istream& in, const std::string& tagText);

  std::vector<std::unique_ptr<CfgItem>> m_children;
  bool m_open = false;
};

} // namespace Kyb
