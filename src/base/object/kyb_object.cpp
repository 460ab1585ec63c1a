#include "kyb_object.h"

#include "kyb_error.h"
#include "kyb_os.h"
#include "kyb_translator.h"

#include <QDir>
#include <QSaveFile>
#include <algorithm>
#include <fstream>
#include <ostream>
#include <sys/stat.h>
#include <type_traits>

namespace Kyb
{
namespace
{
constexpr const char* ERROR_CONTEXT = "Kyb_err";

void logFileError(ErrorLog* log, const char* text, const QString& fileName)
{
  *log << translate(ERROR_CONTEXT, text).arg(QDir::toNativeSeparators(fileName)) << END_LOG;
}

// Passes a std::ostream's bytes to a Qt device, which buffers them itself.
// A failed device write fails the stream.
class DeviceStreamBuffer : public std::streambuf
{
public:
  explicit DeviceStreamBuffer(QIODevice* device) : m_device(device) {}

protected:
  int_type overflow(int_type c) override
  {
    if (traits_type::eq_int_type(c, traits_type::eof()))
      return traits_type::not_eof(c);
    return m_device->putChar(traits_type::to_char_type(c)) ? c : traits_type::eof();
  }
  std::streamsize xsputn(const char* data, std::streamsize count) override
  {
    return std::max<qint64>(m_device->write(data, count), 0);
  }

private:
  QIODevice* m_device;
};

// Written under a temporary name beside the target, which it replaces only
// on commit; an uncommitted file is discarded.
class ReplacingFile
{
public:
  explicit ReplacingFile(const QString& fileName) : m_file(fileName), m_buffer(&m_file), m_stream(&m_buffer) {}

  bool open() { return m_file.open(QIODevice::WriteOnly); }
  std::ostream* stream() { return &m_stream; }
  // Flushes, syncs and renames; false when any write failed.
  bool commit() { return m_stream.good() && m_file.commit(); }

private:
  QSaveFile m_file;
  DeviceStreamBuffer m_buffer;
  std::ostream m_stream;
};

template <typename Node, typename Visit>
void visitObjectsDepthFirst(Node* node, const Visit& visit)
{
  using ObjectType = std::conditional_t<std::is_const_v<Node>, const Object, Object>;
  if (auto* object = dynamic_cast<ObjectType*>(node))
    visit(object);
  for (TObject* child : node->getChildren())
    visitObjectsDepthFirst<Node>(child, visit);
}
} // namespace

Object::Object(const QString& fileName) : m_fileName(fileName) {}

Object::Object(const Object& other)
    : TObject(),
      m_fileName(other.m_fileName),
      m_modified(other.m_modified),
      m_fileNameValid(other.m_fileNameValid)
{}

Object& Object::operator=(const Object& other)
{
  TObject::operator=(other);
  m_fileName = other.m_fileName;
  m_modified = other.m_modified;
  m_fileNameValid = other.m_fileNameValid;
  return *this;
}

Object::~Object()
{
  deinitializeTObject();
}

QString Object::getFileNameExtension() const
{
  return QStringLiteral(".kyf");
}

bool Object::loadFile(const QString& fileName, ErrorLog* log, bool report, StreamLoader loader, int param1, int param2)
{
  struct stat status;
  if (OS::stat(fileName, &status) != 0)
  {
    if (report)
      logFileError(log, "file %1 does not exist", fileName);
    return false;
  }
  std::ifstream stream;
  OS::openStdStream(stream, fileName, OS::READ_BINARY);
  if (!stream)
  {
    if (report)
      logFileError(log, "can not open file %1", fileName);
    return false;
  }
  return (this->*loader)(&stream, log, param1, param2);
}

bool Object::saveFile(const QString& fileName, ErrorLog* log, bool report, StreamSaver saver, int param1, int param2)
{
  ReplacingFile file(fileName);
  if (!file.open())
  {
    if (report)
      logFileError(log, "can not save file %1", fileName);
    return false;
  }
  return (this->*saver)(file.stream(), log, param1, param2) && file.commit();
}

bool Object::load(const QString& fileName, ErrorLog* log, int param1, int param2)
{
  return loadFile(fileName, log, true, &Object::loadStream, param1, param2);
}

bool Object::save(const QString& fileName, ErrorLog* log, int param1, int param2)
{
  return saveFile(fileName, log, true, &Object::saveStream, param1, param2);
}

bool Object::loadHeader(const QString& fileName, ErrorLog* log, int param1, int param2)
{
  return loadFile(fileName, log, false, &Object::loadStreamHeader, param1, param2);
}

bool Object::saveHeader(const QString& fileName, ErrorLog* log, int param1, int param2)
{
  return saveFile(fileName, log, false, &Object::saveStreamHeader, param1, param2);
}

bool Object::loadStreamHeader(std::istream* stream, ErrorLog* log, int param1, int param2)
{
  return loadStream(stream, log, param1, param2);
}

bool Object::saveStreamHeader(std::ostream* stream, ErrorLog* log, int param1, int param2)
{
  return saveStream(stream, log, param1, param2);
}

void Object::loadData(IO::InStream&, int, int) {}

void Object::saveData(IO::OutStream&, int, int) {}

bool Object::isChildHirarchyModified() const
{
  bool modified = false;
  visitObjectsDepthFirst<const TObject>(this,
                                        [&](const Object* object) { modified = modified || object->isModified(); });
  return modified;
}

void Object::setChildHirarchyModified(bool modified)
{
  visitObjectsDepthFirst<TObject>(this, [=](Object* object) { object->setModified(modified); });
}

} // namespace Kyb
