#include "fig_stream_support.h"

#include "image16.h"
#include "image32.h"
#include "image8.h"
#include "imagecolor.h"
#include "kyb_text_tools.h"
#include "kyb_tstring.h"

#include <charconv>
#include <istream>
#include <ostream>
#include <string>

namespace Kyb::Fig2::StreamSupport
{
void throwWrongBlockVersion()
{
  throw Kyb::IO::StreamException(Kyb::translate("Fig_BlockVersion_Error", "wrong block version"));
}

void throwInvalidValue()
{
  throw Kyb::IO::StreamException(Kyb::translate("Fig_BlockVersion_Error", "invalid value"));
}

void writeNumber(std::ostream& out, double value)
{
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.write(buffer, result.ptr - buffer);
}

void writeToken(std::ostream& out, const QString& text)
{
  const Kyb::TString token = Kyb::tokenize(Kyb::TString(text.toUtf8().toStdString()), true);
  out << static_cast<const std::string&>(token);
}

bool readToken(std::istream& in, QString* text)
{
  std::string word;
  if (!(in >> word))
    return false;
  const Kyb::TString plain = Kyb::untokenize(Kyb::TString(word), true);
  *text = QString::fromStdString(plain);
  return true;
}

std::unique_ptr<Kyb::Image> makeImage(std::uint32_t type)
{
  switch (type)
  {
  case Kyb::Image::TYPE_IMAGE8:
    return std::make_unique<Kyb::Image8>();
  case Kyb::Image::TYPE_IMAGE16:
    return std::make_unique<Kyb::Image16>();
  case Kyb::Image::TYPE_IMAGE32:
    return std::make_unique<Kyb::Image32>();
  case Kyb::Image::TYPE_IMAGE_COLOR:
    return std::make_unique<Kyb::ImageColor>();
  default:
    return nullptr;
  }
}
} // namespace Kyb::Fig2::StreamSupport
