// The object library's script roots: the application node "app", which carries
// the application token interface, and the system node below it.
#include "kyb_application_so_token_interface.h"
#include "kyb_object.h"
#include "kyb_script_object.h"
#include "kyb_script_object_kinds.h"
#include "kyb_translator.h"

namespace Kyb
{
void Object::InitLibrary()
{
  installTranslator("KybObject");
  ScriptObject::createApplicationScriptObject();
}

void Object::CloseLibrary()
{
  ScriptObject::deleteApplicationScriptObject();
}

void ScriptObject::createApplicationScriptObject()
{
  _application_script_obj = new TokenInterfaceScriptObject(new ObjectNS::ApplicationSOTokenInterface);
  _application_script_obj->setName(QStringLiteral("app"));
  _system_script_obj = new NoTokenScriptObject;
  _system_script_obj->setCategory(CAT_SYSTEM);
  _system_script_obj->setParent(_application_script_obj);
}

void ScriptObject::deleteApplicationScriptObject()
{
  delete _system_script_obj;
  _system_script_obj = nullptr;
  delete _application_script_obj;
  _application_script_obj = nullptr;
}

bool ScriptObject::addAdditionalAppTokenInterface(TokenInterface* tokenInterface)
{
  if (ObjectNS::ApplicationSOTokenInterface* application = ObjectNS::ApplicationSOTokenInterface::getInstance())
  {
    application->addAdditionalTokenInterface(tokenInterface);
    return true;
  }
  delete tokenInterface;
  return false;
}

} // namespace Kyb
