#pragma once

#include "fig_global.h"
#include "fig_token.h"

#include <QString>

#include <map>
#include <memory>
#include <vector>

namespace Kyb
{
class Image;
class ImageColor;
class Unit;
class UnitData;

namespace IO
{
class InStream;
class OutStream;
} // namespace IO

namespace Fig2
{
class ChartData;
class DataInterface;
class ImageData;
class SnapshotData;
class Variable;

// Supplies the data behind reference tokens on demand; the data stay its own
// until it is told that an answer is no longer used.
class KYBFIGURE2_EXPORT DataReferenceInterface
{
public:
  // The data interface is not owned.
  explicit DataReferenceInterface(const DataInterface* dataInterface);
  virtual ~DataReferenceInterface();

  virtual bool getImageReference(const QString& name, const Kyb::Image** image, const ImageData** imageData) const;
  virtual bool getImageReference(const QString& name, const Kyb::Image** image, const Kyb::ImageColor** overlay,
                                 const ImageData** imageData) const;
  virtual bool getChartReference(const QString& name, const ChartData** chartData) const;
  virtual bool getSnapshotReference(const QString& name, const SnapshotData** snapshotData) const;
  virtual void releaseReferenceData(const Token_t& token) const;
  virtual void tokenNoMoreUsed(const Token_t& token) const;

protected:
  const DataInterface* getDataInterface() const { return m_dataInterface; }

private:
  const DataInterface* m_dataInterface;
};

// Named, typed values that a figure page shows through its tokens. Tokens it
// does not hold itself are looked up in its sub interfaces; the data behind
// reference tokens come from its reference interfaces.
class KYBFIGURE2_EXPORT DataInterface
{
public:
  enum MergeResolveMode_t
  {
    MERGE_KEEP_REFERENCES = 0,
    MERGE_RESOLVE_REFERENCES = 1
  };
  using SubDataIterator = std::vector<const DataInterface*>::const_iterator;

  DataInterface();
  // Copies the own entries deeply; sub and reference interfaces are not taken over.
  DataInterface(const DataInterface& other);
  DataInterface& operator=(const DataInterface& other);
  ~DataInterface();

  void clear();

  void setInt(const QString& name, int value);
  void setDouble(const QString& name, double value, const Kyb::UnitData& unitData);
  void setDouble(const QString& name, double value, const Kyb::Unit* unit);
  void setString(const QString& name, const QString& value);
  // Takes ownership of the three objects; the image is required.
  void setImage(const QString& name, Kyb::Image* image, Kyb::ImageColor* overlay, ImageData* imageData);
  // Takes ownership.
  void setChart(const QString& name, ChartData* chartData);
  void setImageReference(const QString& name);
  void setChartReference(const QString& name);
  void setSnapshotReference(const QString& name);
  void setGroup(const QString& name);
  void setSeparator(const QString& name);
  // Takes ownership; replaces an own entry of the token.
  void addVariable(const Token_t& token, Variable* variable);

  double getDouble(const QString& name, Kyb::UnitData* unitData) const;
  int getInt(const QString& name) const;
  QString getString(const QString& name) const;
  void getImage(const QString& name, const Kyb::Image** image, const Kyb::ImageColor** overlay,
                const ImageData** imageData) const;
  void getChart(const QString& name, const ChartData** chartData) const;
  bool getImageReference(const QString& name, const Kyb::Image** image, const Kyb::ImageColor** overlay,
                         const ImageData** imageData) const;
  bool getChartReference(const QString& name, const ChartData** chartData) const;
  bool getSnapshotReference(const QString& name, const SnapshotData** snapshotData) const;
  bool releaseReferenceData(const Token_t& token) const;

  bool tokenExists(const Token_t& token) const;
  std::vector<Variable_t> getTokenTypes(const QString& name) const;
  std::uint32_t getModifiedCounter(const Token_t& token) const;
  QString getDisplayText(const Token_t& token) const;
  int getSortIndex(const Token_t& token) const;
  QString getGroupToken(const Token_t& token) const;
  QString getTypeHint(const Token_t& token) const;
  QString getTokenValue(const Token_t& token, const QString& format) const;

  // Each stores the attribute of an own entry and counts a change, also for an unchanged value.
  void setDisplayText(const Token_t& token, const QString& text);
  void setGroupToken(const Token_t& token, const QString& group);
  void setDefaultFormat(const Token_t& token, const QString& format);
  void setIconId(const Token_t& token, const QString& iconId);
  void setTypeHint(const Token_t& token, const QString& hint);
  void setSortIndex(const Token_t& token, int index);
  void setModified(const Token_t& token);
  void removeToken(const Token_t& token);

  void registerSubDataInterface(const DataInterface* subInterface);
  void unregisterSubDataInterface(const DataInterface* subInterface);
  bool isSubDataInterfaceRegistered(const DataInterface* subInterface) const;
  SubDataIterator getSubDataBegin() const { return m_subInterfaces.begin(); }
  SubDataIterator getSubDataEnd() const { return m_subInterfaces.end(); }
  void registerReferenceInterface(const DataReferenceInterface* referenceInterface);
  void unregisterReferenceInterface(const DataReferenceInterface* referenceInterface);

  void merge(const DataInterface& other, bool overwrite, MergeResolveMode_t mode);
  void load(Kyb::IO::InStream& stream, int arg1, int arg2);
  void save(Kyb::IO::OutStream& stream, int arg1, int arg2) const;
  QString toString() const;

private:
  using Entries = std::map<Token_t, std::unique_ptr<Variable>>;

  // The own entry or that of the first sub interface that knows the token; null when none does.
  const Variable* find(const Token_t& token) const;
  const Variable& known(const Token_t& token) const;
  Variable* findOwn(const Token_t& token) const;
  Variable& own(const Token_t& token) const;
  // The own entry of the token, its change counted.
  Variable& changed(const Token_t& token);
  // The own entry of the token, made when missing; `created` tells which.
  Variable& ownOrNew(const Token_t& token, bool* created);
  void setPayloadFree(const QString& name, Variable_t type);
  // Asks the reference interfaces, then the sub interfaces that know the token, until one answers.
  template <typename AskReference, typename AskSub>
  bool resolveReference(const Token_t& token, AskReference askReference, AskSub askSub) const;
  void mergeEntry(const DataInterface& other, const Token_t& token, const Variable& source, bool overwrite,
                  MergeResolveMode_t mode);
  void mergeImage(const QString& name, const Variable& source);
  void readEntries(Kyb::IO::InStream& stream);

  Entries m_entries;
  std::vector<const DataInterface*> m_subInterfaces;
  std::vector<const DataReferenceInterface*> m_referenceInterfaces;
};

} // namespace Fig2
} // namespace Kyb
