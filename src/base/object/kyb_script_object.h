#pragma once

#include "object_global.h"

namespace Kyb
{
// Placeholder until the script object tree lands: data objects only need to
// delete the script object they own through its virtual destructor.
class KYBOBJECT_EXPORT ScriptObject
{
public:
  virtual ~ScriptObject() = default;
};

} // namespace Kyb
