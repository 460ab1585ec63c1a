#pragma once

#include "kyb_param_error.h"

#include <QString>

#include <ostream>

// Readable QString values in the messages of failed expectations.
inline void PrintTo(const QString& text, std::ostream* out)
{
  *out << '"' << text.toStdString() << '"';
}

// The message of the ParamError that the call throws, after checking that its
// offset is -1; "no error" when it throws nothing.
template <class F>
QString paramErrorText(F&& call)
{
  try
  {
    call();
  }
  catch (const Kyb::ParamError& error)
  {
    if (error.getOffset() != -1)
      return QStringLiteral("offset %1").arg(error.getOffset());
    return error.getText();
  }
  return QStringLiteral("no error");
}
