#include "geo_init.h"

#include "kyb_translator.h"

namespace Kyb::Geometry
{
void InitLibrary()
{
  installTranslator("KybGeometry");
}

} // namespace Kyb::Geometry
