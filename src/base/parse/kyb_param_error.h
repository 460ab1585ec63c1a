#pragma once

#include "parse_global.h"

#include "kyb_error.h"
#include "kyb_translator.h"

#include <QString>

namespace Kyb
{
// The error of a parameter text: a wrong name, kind, value or format. Raised
// for anything a user or script wrote, never for a programming error.
class KYBPARSE_EXPORT ParamError : public Exception
{
public:
  // offset: position in the parameter text the error refers to, -1 when unknown.
  ParamError(const QString& message, int offset);
  ParamError(const ParamError&) = default;
  ParamError& operator=(const ParamError&) = default;
  ~ParamError() override;

  int getOffset() const { return m_offset; }

private:
  int m_offset;
};

// Throws ParamError (offset -1) with the text translated in its context and
// the arguments filled into %1, %2, ... in one pass, so that a "%2" inside a
// user's name is never substituted again.
template <class... Args>
[[noreturn]] void throwParamError(const char* context, const char* text, const Args&... args)
{
  if constexpr (sizeof...(Args) == 0)
    throw ParamError(translate(context, text), -1);
  else
    throw ParamError(translate(context, text).arg(args...), -1);
}

} // namespace Kyb
