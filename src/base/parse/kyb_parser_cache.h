#pragma once

#include "kyb_parse_parameter.h"
#include "parse_global.h"

#include <QHash>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace Kyb
{
// A parsed parameter text: one typed element per parameter name. Each
// parameter is taken once by a typed getter; a second request for the same
// name fails as if the name were unknown, and checkEmptyParameters rejects
// whatever the caller did not take. Every failure throws ParamError and leaves
// the cache as it was.
//
// The elements the parser stores, by value kind (Element<T>::content):
//   boolean bool, integer int (std::int64_t above the int range), float double,
//   string / file / directory QString (between the quotes, escapes unresolved),
//   date Parse::Date, color Color, vec2d BaVec2d<double>, vec3d BaVec3d<double>,
//   tuple BaVec2d<int>, triple BaVec3d<int>, point2d BaPoint2d<double>,
//   point3d BaPoint3d<double>, font Font, binary std::string (the Base64 text),
//   list ListParameter, list vector ListVector, "[]" EmptyVector,
//   vectors: std::vector of the scalar type (binary vector: of std::string;
//   integer vector: of std::int64_t when an entry exceeds the int range).
class KYBPARSE_EXPORT ParserCache
{
public:
  struct KYBPARSE_EXPORT ElementBase
  {
    virtual ~ElementBase();
    virtual std::unique_ptr<ElementBase> clone() const = 0;
  };

  // Getters recognise an element by its exact type, hence final.
  template <class T>
  struct Element final : ElementBase
  {
    explicit Element(T value) : content(std::move(value)) {}
    std::unique_ptr<ElementBase> clone() const override { return std::make_unique<Element>(content); }

    T content;
  };

  // A choice: the chosen entry and the admissible entries, escapes resolved and
  // without surrounding blanks.
  struct ListParameter
  {
    QString chosen;
    std::vector<QString> items;
  };
  struct ListVector
  {
    std::vector<QString> chosen;
    std::vector<QString> items;
  };
  // The value "[]", whose element kind cannot be known; every vector getter takes it.
  struct EmptyVector
  {};

  using ElementMap = std::map<QString, std::unique_ptr<const ElementBase>>;

  // Binary blocks inflate to at most this many bytes unless the caller says otherwise.
  static constexpr std::uint32_t MAX_BINARY_SIZE = 256u << 20;

  ParserCache();
  ParserCache(const ParserCache& other);
  ParserCache& operator=(const ParserCache& other);
  ~ParserCache();

  // The first value of a name is kept; a later one is dropped and the name
  // recorded as a duplicate.
  void addElement(const QString& name, std::unique_ptr<const ElementBase> element);
  template <class T>
  void add(const QString& name, T value)
  {
    addElement(name, std::make_unique<const Element<T>>(std::move(value)));
  }
  // A literal would be stored as a pointer that no getter reads: say QString or std::string.
  void add(const QString& name, const char* value) = delete;

  // True for a name that is present and not yet read.
  bool parameterExists(const QString& name) const;
  bool isDuplicateKey(const QString& name) const;
  // True when every parameter has been read (or there is none).
  bool empty() const { return m_readCount == std::size_t(m_index.size()); }
  // Throws "unknown parameters: %1" with the unread names in name order.
  void checkEmptyParameters() const;

  // All parameters in name order, read ones included.
  ElementMap::const_iterator getParameterBegin() const { return orderedElements().cbegin(); }
  ElementMap::const_iterator getParameterEnd() const { return orderedElements().cend(); }

  bool getBool(const QString& name);
  int getInt(const QString& name, int min, int max);
  // An integer parameter is accepted as well.
  double getDouble(const QString& name, double min, double max);
  // The three string getters take a string, file or directory value alike.
  QString getString(const QString& name);
  QString getFile(const QString& name);
  QString getDirectory(const QString& name);
  Parse::Date getDate(const QString& name);
  Color getColor(const QString& name);
  BaVec2d<double> getVec2d(const QString& name);
  BaVec3d<double> getVec3d(const QString& name);
  BaVec2d<int> getTuple(const QString& name);
  BaVec3d<int> getTriple(const QString& name);
  BaPoint2d<double> getPoint2d(const QString& name);
  BaPoint3d<double> getPoint3d(const QString& name);
  Font getFont(const QString& name);

  // The index of the chosen entry among the choices (compared without
  // surrounding blanks); the entry must be one of the value's own items too.
  unsigned int getList(const QString& name, const std::vector<QString>& choices);
  // Choices 3 to 8 take part only when not empty; the index counts only those that do.
  unsigned int getList(const QString& name, const QString& choice1, const QString& choice2,
                       const QString& choice3 = QString(), const QString& choice4 = QString(),
                       const QString& choice5 = QString(), const QString& choice6 = QString(),
                       const QString& choice7 = QString(), const QString& choice8 = QString());
  // The chosen entry as it is, with the admissible entries into items (if given).
  QString getList(const QString& name, std::vector<QString>* items);
  std::vector<QString> getListVector(const QString& name, std::vector<QString>* items);

  // Decodes the binary block: raw data replace out's content, compressed data
  // are appended to it. Blocks that inflate beyond maxSize count as corrupted.
  void getBinary(const QString& name, StructVector<unsigned char>* out, std::uint32_t maxSize = MAX_BINARY_SIZE);

  std::vector<bool> getBoolVector(const QString& name, unsigned int minCount, unsigned int maxCount);
  std::vector<int> getIntVector(const QString& name, int min, int max, unsigned int minCount, unsigned int maxCount);
  // An integer vector is accepted as well.
  std::vector<double> getDoubleVector(const QString& name, double min, double max, unsigned int minCount,
                                      unsigned int maxCount);
  std::vector<QString> getStringVector(const QString& name, unsigned int minCount, unsigned int maxCount);
  std::vector<QString> getFileVector(const QString& name, unsigned int minCount, unsigned int maxCount);
  std::vector<QString> getDirectoryVector(const QString& name, unsigned int minCount, unsigned int maxCount);
  std::vector<Parse::Date> getDateVector(const QString& name, unsigned int minCount, unsigned int maxCount);
  std::vector<Color> getColorVector(const QString& name, unsigned int minCount, unsigned int maxCount);
  std::vector<BaVec2d<double>> getVec2dVector(const QString& name, unsigned int minCount, unsigned int maxCount);
  std::vector<BaVec3d<double>> getVec3dVector(const QString& name, unsigned int minCount, unsigned int maxCount);
  std::vector<BaVec2d<int>> getTupleVector(const QString& name, unsigned int minCount, unsigned int maxCount);
  std::vector<BaVec3d<int>> getTripleVector(const QString& name, unsigned int minCount, unsigned int maxCount);
  std::vector<BaPoint2d<double>> getPoint2dVector(const QString& name, unsigned int minCount, unsigned int maxCount);
  std::vector<BaPoint3d<double>> getPoint3dVector(const QString& name, unsigned int minCount, unsigned int maxCount);

  // Sets the font properties from the parameters prefix_family, prefix_size,
  // prefix_style, prefix_underline and prefix_strikeout that are present.
  void createFromParameterString(const QString& prefix, Font* font);

private:
  // What a getter needs of a name: its element and whether it has been read.
  struct Slot
  {
    const ElementBase* element = nullptr;
    bool read = false;
  };

  // The slot of a present and unread name; throws "unknown parameter: %1" otherwise.
  Slot& getElement(const QString& name);
  // The element of a vector getter; null for "[]", which is then marked read.
  const ElementBase* getVectorElement(Slot& slot);
  template <class T>
  T take(const QString& name, const char* typeError);
  QString takeString(const QString& name, const char* typeError);
  template <class T>
  std::vector<T> takeVector(const QString& name, const char* typeError, unsigned int minCount, unsigned int maxCount);
  std::vector<QString> takeStringVector(const QString& name, const char* typeError, unsigned int minCount,
                                        unsigned int maxCount);
  void markRead(Slot& slot);
  // The map with the elements added since the last call moved into it.
  const ElementMap& orderedElements() const;

  // Elements stay in the order they came until someone iterates: most
  // callers only take parameters by name, and ordering a tree while parsing
  // would cost more than the grammar. Together the two hold every element
  // once. Iterating is const, hence the mutex for readers on several threads.
  mutable std::vector<std::pair<QString, std::unique_ptr<const ElementBase>>> m_unordered;
  mutable ElementMap m_elements;
  mutable std::mutex m_orderMutex;
  // Every name, for the getters' lookups and the read marks.
  QHash<QString, Slot> m_index;
  std::size_t m_readCount = 0;
  std::set<QString> m_duplicateKeys;
};

} // namespace Kyb
