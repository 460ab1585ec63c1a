#include "fg_itifg.h"

#include "KybGrabber.h"

#include "kyb_file_parse.h"
#include "kyb_os.h"

#include <cstdio>
#include <memory>

namespace Kyb::FG
{
namespace
{
// The version components come with one separator character after each of the first three.
unsigned int readVersion(FileParse::File& file)
{
  file.getLine("Version:");
  unsigned int version = 0;
  for (int component = 0; component < 4; ++component)
  {
    unsigned int number = 0;
    file.nextInt(number);
    version = (version << 8) | (number & 0xff);
    if (component < 3)
      file.skipChars(1);
  }
  return version;
}

// The text that holds the driver's "master=" option.
QString optionText(FileParse::File& file)
{
  file.getLine("Modules:");
  file.getLine("Serial:");
  file.getLine("Fpgafiles:");
  QString text;
  file.getStringLine("", text);
  if (text.startsWith(QLatin1String("Memory:")))
  {
    file.getLine("Cmdline:");
    file.getStringLine("Config:", text);
  }
  else if (text.startsWith(QLatin1String("Cmdline:")))
    text.remove(0, 9);
  return text;
}

bool readMasterValue(const QString& text)
{
  static const QLatin1String key("master=");
  const qsizetype at = text.indexOf(key);
  if (at < 0)
    throw FileParse::Error();
  const QString rest = text.mid(at + key.size()).trimmed();
  qsizetype digits = 0;
  while (digits < rest.size() && rest[digits].isDigit())
    ++digits;
  bool ok = false;
  const unsigned int value = rest.left(digits).toUInt(&ok);
  if (!ok)
    throw FileParse::Error();
  return value == 0;
}
} // namespace

const QStringList& itifgStatusFiles()
{
  static const QStringList files{QStringLiteral("/proc/itifg"), QStringLiteral("/proc/itifg8")};
  return files;
}

bool analyzeItifgFiles(const QStringList& paths, bool* driverLoaded, unsigned int* version, unsigned int* boards,
                       bool* masterFlag)
{
  std::unique_ptr<FILE, int (*)(FILE*)> stream(nullptr, &std::fclose);
  for (const QString& path : paths)
  {
    stream.reset(OS::openFileStream(path, OS::READ_TEXT));
    if (stream)
      break;
  }
  if (!stream)
  {
    *driverLoaded = false;
    return true;
  }
  *driverLoaded = true;
  *masterFlag = true;
  FileParse::File file(stream.get());
  *version = readVersion(file);
  file.getLine("Date:");
  file.getInt("Boards:", *boards);
  if (*version >= 0x08000900 && *boards != 0)
    *masterFlag = readMasterValue(optionText(file));
  return true;
}

} // namespace Kyb::FG

namespace Kyb
{
bool Grabber::analyzeItifg(bool* driverLoaded, unsigned int* version, unsigned int* boards, bool* masterFlag)
{
  return FG::analyzeItifgFiles(FG::itifgStatusFiles(), driverLoaded, version, boards, masterFlag);
}
} // namespace Kyb
