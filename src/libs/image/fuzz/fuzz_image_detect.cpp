// Detects the kind of an arbitrary file and opens it as callers do.
// Damage must end as "no image": no crash, no hang, no giant allocation.
#include "image.h"
#include "image_detect.h"

#include "kyb_error.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace
{
QString scratchFile()
{
  char name[] = "/tmp/fuzz_image_detect_XXXXXX";
  const int descriptor = mkstemp(name);
  if (descriptor < 0)
    std::abort();
  close(descriptor);
  return QString::fromLocal8Bit(name);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  static const QString name = scratchFile();
  FILE* file = std::fopen(name.toLocal8Bit().constData(), "wb");
  if (!file)
    return 0;
  std::fwrite(data, 1, size, file);
  std::fclose(file);
  Kyb::ErrorLog log;
  if (Kyb::ImageNS::detectFileKind(name, &log) != Kyb::ImageNS::KIND_UNKNOWN)
    delete Kyb::Image::loadImage(name, &log, -1, -1);
  return 0;
}
