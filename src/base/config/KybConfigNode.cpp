#include "KybConfigNode.h"

#include "KybConfigArray.h"
#include "KybConfigList.h"
#include "KybConfigNum.h"
#include "KybConfigNumArray.h"
#include "kyb_error.h"

#include <QFile>
#include <QSaveFile>

#include <locale>
#include <sstream>

namespace Kyb
{
namespace
{
const char* const SOURCE = "KybConfigNode";
const std::string HEADER_V2 = "# K.Y.B. Configuration file v2";
const std::string HEADER_V1 = "# K.Y.B. Configuration file";

[[noreturn]] void nodeError(const char* function, unsigned int line, const char* message, const TString& key)
{
  const QByteArray text = QString::fromUtf8(message).arg(QString::fromUtf8(key.data(), qsizetype(key.size()))).toUtf8();
  progError(function, SOURCE, line, text.constData());
}

bool startsWith(const std::string& text, const char* prefix)
{
  return text.rfind(prefix, 0) == 0;
}

void skipLine(std::istream& in)
{
  in.ignore(CFG_MAX_LENGTH, '\n');
}

// Names no item: empty, or with an empty part.
bool isBadPath(const std::string& path)
{
  return path.empty() || path.front() == '/' || path.back() == '/' || path.find("//") != std::string::npos;
}

// The format version a header line selects, 0 for none. A CR is left by
// files written with CR LF line ends.
unsigned int headerVersion(std::string line)
{
  if (!line.empty() && line.back() == '\r')
    line.pop_back();
  if (line == HEADER_V2)
    return 2;
  if (line == HEADER_V1)
    return 1;
  return 0;
}
} // namespace

CfgNode::CfgNode(const TString& key, const QString& name, Flags flags) : CfgItem(key, name, flags) {}

CfgNode::~CfgNode() = default;

void CfgNode::reset()
{
  for (const auto& child : m_children)
    child->reset();
}

// ---------------------------------------------------------------- structure

TString CfgNode::childKey(const TString& key) const
{
  return getKey().empty() ? key : TString(getKey() + "/" + key);
}

CfgItem* CfgNode::getItem(unsigned int index) const
{
  return index < m_children.size() ? m_children[index].get() : nullptr;
}

CfgItem* CfgNode::getItem(const TString& path) const
{
  if (path.empty())
    progError("Kyb::CfgNode::getItem", SOURCE, __LINE__, "Empty 'key' for item");
  const auto slash = path.find('/');
  if (slash == TString::npos)
    return findChild(path);
  auto* node = dynamic_cast<CfgNode*>(findChild(path.substr(0, slash)));
  return node ? node->getItem(path.substr(slash + 1)) : nullptr;
}

CfgItem* CfgNode::findChild(const std::string& localKey) const
{
  const TString key = childKey(localKey);
  for (const auto& child : m_children)
    if (child->getKey() == key)
      return child.get();
  return nullptr;
}

CfgItem* CfgNode::findItem(const std::string& path) const
{
  return isBadPath(path) ? nullptr : getItem(path);
}

void CfgNode::addItem(CfgItem* item)
{
  std::unique_ptr<CfgItem> owned(item);
  const TString& key = item->getKey();
  if (item->getLevel() < getLevel())
    nodeError("Kyb::CfgNode::addItem", __LINE__, "Bad level for key '%1'", key);
  // A local key beginning with '#' would read back as a comment.
  if (isBadPath(key) || startsWith(item->getLocalKey(), "#"))
    nodeError("Kyb::CfgNode::addItem", __LINE__, "Malformed key '%1'", key);
  TString relative = key;
  if (!getKey().empty())
  {
    const TString prefix = getKey() + "/";
    if (!startsWith(key, prefix.c_str()))
      nodeError("Kyb::CfgNode::addItem", __LINE__, "Wrong node for '%1'", key);
    relative = key.substr(prefix.size());
  }
  if (getItem(relative))
    nodeError("Kyb::CfgNode::addItem", __LINE__, "Multiple item '%1'", key);
  const auto slash = relative.rfind('/');
  if (slash == TString::npos)
  {
    m_children.push_back(std::move(owned));
    return;
  }
  auto* parent = dynamic_cast<CfgNode*>(getItem(relative.substr(0, slash)));
  if (!parent)
    nodeError("Kyb::CfgNode::addItem", __LINE__, "Missing node for '%1'", key);
  parent->addItem(owned.release());
}

// ---------------------------------------------------------------- typed add and get

CfgNode* CfgNode::addNode(const TString& key, const QString& name, Flags flags)
{
  return addNew(new CfgNode(childKey(key), name, flags));
}

CfgBool* CfgNode::addBool(const TString& key, const QString& name, bool value, Flags flags)
{
  return addNew(new CfgBool(childKey(key), name, value, flags));
}

CfgChar* CfgNode::addChar(const TString& key, const QString& name, char min, char max, char value, char step,
                          Flags flags)
{
  return addNew(new CfgChar(childKey(key), name, min, max, value, step, flags));
}

CfgShort* CfgNode::addShort(const TString& key, const QString& name, short min, short max, short value, short step,
                            Flags flags)
{
  return addNew(new CfgShort(childKey(key), name, min, max, value, step, flags));
}

CfgInt* CfgNode::addInt(const TString& key, const QString& name, int min, int max, int value, int step, Flags flags)
{
  return addNew(new CfgInt(childKey(key), name, min, max, value, step, flags));
}

CfgUInt* CfgNode::addUInt(const TString& key, const QString& name, unsigned int min, unsigned int max,
                          unsigned int value, unsigned int step, Flags flags)
{
  return addNew(new CfgUInt(childKey(key), name, min, max, value, step, flags));
}

CfgInt64* CfgNode::addInt64(const TString& key, const QString& name, qint64 min, qint64 max, qint64 value, qint64 step,
                            Flags flags)
{
  return addNew(new CfgInt64(childKey(key), name, min, max, value, step, flags));
}

CfgFloat* CfgNode::addFloat(const TString& key, const QString& name, float min, float max, float value, float step,
                            unsigned int digits, Flags flags)
{
  return addNew(new CfgFloat(childKey(key), name, min, max, value, step, digits, flags));
}

CfgDbl* CfgNode::addDbl(const TString& key, const QString& name, double min, double max, double value, double step,
                        unsigned int digits, Flags flags)
{
  return addNew(new CfgDbl(childKey(key), name, min, max, value, step, digits, flags));
}

CfgUnit* CfgNode::addUnit(const TString& key, const QString& name, const Unit& unit, double min, double max,
                          double value, double step, unsigned int digits, Flags flags)
{
  return addNew(new CfgUnit(childKey(key), name, unit, min, max, value, step, digits, flags));
}

CfgString* CfgNode::addString(const TString& key, const QString& name, const QString& value, unsigned int lines,
                              Flags flags)
{
  return addNew(new CfgString(childKey(key), name, value, lines, flags));
}

CfgStringVector* CfgNode::addStringVector(const TString& key, const QString& name, const std::vector<QString>& values,
                                          Flags flags)
{
  return addNew(new CfgStringVector(childKey(key), name, values, flags));
}

CfgFont* CfgNode::addFont(const TString& key, const QString& name, const Font& font, Flags flags)
{
  return addNew(new CfgFont(childKey(key), name, font, flags));
}

CfgFileName* CfgNode::addFileName(const TString& key, const QString& name, const QString& value, KybFileMode_t fileMode,
                                  Flags flags)
{
  return addNew(new CfgFileName(childKey(key), name, value, fileMode, flags));
}

CfgList* CfgNode::addList(const TString& key, const QString& name, const std::vector<QString>& entries, int value,
                          Flags flags)
{
  return addNew(new CfgList(childKey(key), name, entries, value, flags));
}

CfgColor* CfgNode::addColor(const TString& key, const QString& name, const Color& color, Flags flags)
{
  return addNew(new CfgColor(childKey(key), name, color, flags));
}

CfgIntArray* CfgNode::addIntArray(const TString& key, const QString& name, int min, int max,
                                  const std::vector<int>& values, int step, Flags flags)
{
  return addNew(new CfgIntArray(childKey(key), name, min, max, values, step, flags));
}

CfgIntArray* CfgNode::addIntArray(const TString& key, const QString& name, int min, int max, int value, int step,
                                  unsigned int size, bool fixedSize, Flags flags)
{
  return addNew(new CfgIntArray(childKey(key), name, min, max, value, step, size, fixedSize, flags));
}

CfgDblArray* CfgNode::addDblArray(const TString& key, const QString& name, double min, double max,
                                  const std::vector<double>& values, double step, unsigned int digits, Flags flags)
{
  return addNew(new CfgDblArray(childKey(key), name, min, max, values, step, digits, flags));
}

CfgDblArray* CfgNode::addDblArray(const TString& key, const QString& name, double min, double max, double value,
                                  double step, unsigned int digits, unsigned int size, bool fixedSize, Flags flags)
{
  return addNew(new CfgDblArray(childKey(key), name, min, max, value, step, digits, size, fixedSize, flags));
}

CfgTemplateUseArray* CfgNode::addTemplateUseArray(const TString& key, const QString& name, double usedByDefault,
                                                  Flags flags)
{
  return addNew(new CfgTemplateUseArray(childKey(key), name, usedByDefault != 0, flags));
}

void CfgNode::failLookup(const TString& path, const char* function, const char* message)
{
  nodeError(function, __LINE__, message, path);
}

CfgNode* CfgNode::getNode(const TString& path) const
{
  return typedItem<CfgNode>(path, "Kyb::CfgNode::getNode", "Invalid Node '%1'");
}
CfgBool* CfgNode::getBool(const TString& path) const
{
  return typedItem<CfgBool>(path, "Kyb::CfgNode::getBool", "Invalid Bool '%1'");
}
CfgChar* CfgNode::getChar(const TString& path) const
{
  return typedItem<CfgChar>(path, "Kyb::CfgNode::getChar", "Invalid Char '%1'");
}
CfgShort* CfgNode::getShort(const TString& path) const
{
  return typedItem<CfgShort>(path, "Kyb::CfgNode::getShort", "Invalid Short '%1'");
}
CfgInt* CfgNode::getInt(const TString& path) const
{
  return typedItem<CfgInt>(path, "Kyb::CfgNode::getInt", "Invalid Int '%1'");
}
CfgUInt* CfgNode::getUInt(const TString& path) const
{
  return typedItem<CfgUInt>(path, "Kyb::CfgNode::getUInt", "Invalid UInt '%1'");
}
CfgInt64* CfgNode::getInt64(const TString& path) const
{
  return typedItem<CfgInt64>(path, "Kyb::CfgNode::getInt64", "Invalid Int64 '%1'");
}
CfgFloat* CfgNode::getFloat(const TString& path) const
{
  return typedItem<CfgFloat>(path, "Kyb::CfgNode::getFloat", "Invalid Float '%1'");
}
CfgDbl* CfgNode::getDbl(const TString& path) const
{
  return typedItem<CfgDbl>(path, "Kyb::CfgNode::getDbl", "Invalid Double '%1'");
}
CfgUnit* CfgNode::getUnit(const TString& path) const
{
  return typedItem<CfgUnit>(path, "Kyb::CfgNode::getUnit", "Invalid Unit '%1'");
}
CfgString* CfgNode::getString(const TString& path) const
{
  return typedItem<CfgString>(path, "Kyb::CfgNode::getString", "Invalid String '%1'");
}
CfgStringVector* CfgNode::getStringVector(const TString& path) const
{
  return typedItem<CfgStringVector>(path, "Kyb::CfgNode::getStringVector", "Invalid StringVector '%1'");
}
CfgFont* CfgNode::getFont(const TString& path) const
{
  return typedItem<CfgFont>(path, "Kyb::CfgNode::getFont", "Invalid Font '%1'");
}
CfgFileName* CfgNode::getFileName(const TString& path) const
{
  return typedItem<CfgFileName>(path, "Kyb::CfgNode::getFileName", "Invalid File '%1'");
}
CfgList* CfgNode::getList(const TString& path) const
{
  return typedItem<CfgList>(path, "Kyb::CfgNode::getList", "Invalid List '%1'");
}
CfgColor* CfgNode::getColor(const TString& path) const
{
  return typedItem<CfgColor>(path, "Kyb::CfgNode::getColor", "Invalid Color '%1'");
}
CfgIntArray* CfgNode::getIntArray(const TString& path) const
{
  return typedItem<CfgIntArray>(path, "Kyb::CfgNode::getIntArray", "Invalid IntArray '%1'");
}
CfgDblArray* CfgNode::getDblArray(const TString& path) const
{
  return typedItem<CfgDblArray>(path, "Kyb::CfgNode::getDblArray", "Invalid DblArray '%1'");
}
CfgTemplateUseArray* CfgNode::getTemplateUseArray(const TString& path) const
{
  return typedItem<CfgTemplateUseArray>(path, "Kyb::CfgNode::getTemplateUseArray", "Invalid TemplateUseArray '%1'");
}

// ---------------------------------------------------------------- writing

bool CfgNode::save(std::ostream& out) const
{
  const TString localKey = getLocalKey();
  out << '<' << localKey << ">\n";
  for (const auto& child : m_children)
    if (!(child->getFlags() & NotSaved) && !child->save(out))
      return false;
  out << "</" << localKey << ">\n";
  return !out.fail();
}

bool CfgNode::save(const QString& fileName) const
{
  std::ostringstream text;
  text.imbue(std::locale::classic());
  text << HEADER_V2 << '\n';
  if (!save(text))
    return false;
  QSaveFile file(fileName);
  if (!file.open(QIODevice::WriteOnly))
    return false;
  const std::string bytes = text.str();
  if (file.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size()))
  {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}

// ---------------------------------------------------------------- reading

bool CfgNode::load(const QString& fileName)
{
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly))
    return false;
  const QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError)
    return false;
  std::istringstream in(bytes.toStdString());
  return loadFile(in);
}

bool CfgNode::loadFile(std::istream& in)
{
  in.imbue(std::locale::classic());
  std::string line;
  if (!std::getline(in, line) || in.eof())
    return false;
  const unsigned int version = headerVersion(line);
  if (version == 0)
    return false;
  const std::string openingTag = '<' + getLocalKey() + '>';
  std::string token;
  while (in >> token)
  {
    if (startsWith(token, "#"))
      skipLine(in);
    else if (startsWith(token, "<"))
      return token == openingTag && load(in, version);
  }
  return false;
}

bool CfgNode::load(std::istream& in, unsigned int version)
{
  const std::string closingTag = "</" + getLocalKey() + '>';
  std::string token;
  while (!in.eof())
  {
    if (!(in >> token))
      return false;
    if (startsWith(token, "#"))
      skipLine(in);
    else if (startsWith(token, "</"))
    {
      if (token != closingTag)
        return false;
      in >> std::ws;
      return true;
    }
    else if (!startsWith(token, "<"))
    {
      std::string equals;
      if (!(in >> equals) || equals != "=")
        return false;
      CfgItem* item = findItem(token);
      if (!item)
        skipLine(in);
      else if (!item->load(in, version))
        return false;
    }
    else if (token.size() >= 2 && token.back() == '>')
    {
      const std::string tagText = token.substr(1, token.size() - 2);
      auto* node = dynamic_cast<CfgNode*>(findItem(tagText));
      if (node ? !node->load(in, version) : !skipSection(in, tagText))
        return false;
    }
    else
      return false;
  }
  return true;
}

// Up to the first closing tag of the same name.
bool CfgNode::skipSection(std::istream& in, const std::string& tagText)
{
  const std::string closingTag = "</" + tagText + '>';
  std::string token;
  while (in >> token)
    if (token == closingTag)
      return true;
  return false;
}

} // namespace Kyb
