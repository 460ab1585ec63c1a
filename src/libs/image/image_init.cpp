#include "image.h"

#include "kyb_translator.h"

namespace Kyb
{

void Image::InitLibrary()
{
  installTranslator("KybImage");
}

} // namespace Kyb
