#pragma once

#include "kyb_tobject.h"
#include "object_global.h"

#include <QString>
#include <iosfwd>

namespace Kyb
{
class ErrorLog;

namespace IO
{
class InStream;
class OutStream;
} // namespace IO

// A data object stored in a file of its own or in a stream. It fixes the order
// of loading and saving; each concrete class names its file type and reads and
// writes its blocks. The two whole numbers of the load and save operations
// reach loadData and saveData unchanged; their meaning is the class's own.
//
// Loading and saving never change the file name or the flags: callers keep
// them up to date. Stream exceptions raised by the class reach the caller.
class KYBOBJECT_EXPORT Object : public TObject
{
public:
  // Start-up and shutdown of the object library: the "KybObject" texts and
  // the application and system script nodes. Runs after the base, token and
  // stream libraries and before any library that adds script tokens.
  static void InitLibrary();
  static void CloseLibrary();

  explicit Object(const QString& fileName);
  Object(const Object& other);
  Object& operator=(const Object& other);
  ~Object() override;

  virtual QString getFileName() const { return m_fileName; }
  virtual void setFileName(const QString& fileName) { m_fileName = fileName; }
  // A new object counts as modified.
  bool isModified() const { return m_modified; }
  void setModified(bool modified) { m_modified = modified; }
  // Set by callers once the file name is valid.
  bool isFileNameValid() const { return m_fileNameValid; }
  void setFileNameValid(bool valid) { m_fileNameValid = valid; }

  // With the dot.
  virtual QString getFileNameExtension() const;
  // The file type written into the typed header and checked on loading.
  virtual const char* getMagicKey() const = 0;

  virtual bool loadStream(std::istream* stream, ErrorLog* log, int param1, int param2) = 0;
  virtual bool saveStream(std::ostream* stream, ErrorLog* log, int param1, int param2) = 0;

  // The log must not be null. Saving replaces the file only when every write
  // succeeded: a failed save leaves the previous file untouched.
  virtual bool load(const QString& fileName, ErrorLog* log, int param1, int param2);
  virtual bool save(const QString& fileName, ErrorLog* log, int param1, int param2);

  // Only the part that identifies the file; by default the whole stream.
  virtual bool loadStreamHeader(std::istream* stream, ErrorLog* log, int param1, int param2);
  virtual bool saveStreamHeader(std::ostream* stream, ErrorLog* log, int param1, int param2);
  // As load and save, but logging nothing of their own.
  virtual bool loadHeader(const QString& fileName, ErrorLog* log, int param1, int param2);
  virtual bool saveHeader(const QString& fileName, ErrorLog* log, int param1, int param2);

  // This object and every Object below it in the tree, also below plain TObjects.
  bool isChildHirarchyModified() const;
  void setChildHirarchyModified(bool modified);

protected:
  // Each class calls its base class's operation first, then handles its own blocks.
  virtual void loadData(IO::InStream& stream, int param1, int param2);
  virtual void saveData(IO::OutStream& stream, int param1, int param2);

private:
  using StreamLoader = bool (Object::*)(std::istream*, ErrorLog*, int, int);
  using StreamSaver = bool (Object::*)(std::ostream*, ErrorLog*, int, int);
  bool loadFile(const QString& fileName, ErrorLog* log, bool report, StreamLoader loader, int param1, int param2);
  bool saveFile(const QString& fileName, ErrorLog* log, bool report, StreamSaver saver, int param1, int param2);

  QString m_fileName;
  bool m_modified = true;
  bool m_fileNameValid = false;
};

} // namespace Kyb
