#include "kyb_param_error.h"

namespace Kyb
{
ParamError::ParamError(const QString& message, int offset) : Exception(message), m_offset(offset) {}

ParamError::~ParamError() = default;

} // namespace Kyb
