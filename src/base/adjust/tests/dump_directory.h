#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

// Makes a fresh temporary directory current for the normal-matrix dumps of
// a test and returns to the previous one afterwards.
class DumpDirectory
{
public:
  DumpDirectory() : previous(QDir::currentPath()) { QDir::setCurrent(dir.path()); }
  ~DumpDirectory() { QDir::setCurrent(previous); }
  DumpDirectory(const DumpDirectory&) = delete;
  DumpDirectory& operator=(const DumpDirectory&) = delete;

  // Empty when the file does not exist.
  QByteArray read(const QString& name) const
  {
    QFile file(dir.filePath(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

private:
  QTemporaryDir dir;
  QString previous;
};
