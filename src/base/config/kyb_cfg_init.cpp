#include "kyb_cfg_init.h"

#include "kyb_cfg_profile.h"
#include "kyb_cfg_resource.h"
#include "kyb_init.h"
#include "kyb_translator.h"

namespace Kyb::Cfg
{
namespace
{
bool offersProfileAdministration(Application_t kind)
{
  switch (kind)
  {
  case APP_DUNVEK:
  case APP_KELVO:
  case APP_VEXO:
  case APP_MALVOR:
  case APP_GESRIN:
    return true;
  default:
    return false;
  }
}
} // namespace

void InitLibrary()
{
  installTranslator("KybConfig");
  if (offersProfileAdministration(KybInit::getApplication()))
    AdministrationProfile::initialize();
  else
    Profile::initialize();
  ResourceContainer::initialize();
}

void CloseLibrary()
{
  ResourceContainer::deinitialize();
  AdministrationProfile::deinitialize();
  Profile::deinitialize();
}
} // namespace Kyb::Cfg
