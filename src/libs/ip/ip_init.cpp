#include "kyb_ip.h"

#include "kyb_translator.h"

namespace Kyb::IP
{
void InitLibrary()
{
  installTranslator("KybIP");
}

} // namespace Kyb::IP
