#include "environment_guard.h"

#include <cstdlib>

namespace TestSupport
{
EnvironmentGuard::EnvironmentGuard(std::string name, const char* value) : m_name(std::move(name))
{
  if (const char* old = std::getenv(m_name.c_str()))
    m_saved = old;
  if (value)
    ::setenv(m_name.c_str(), value, 1);
  else
    ::unsetenv(m_name.c_str());
}

EnvironmentGuard::~EnvironmentGuard()
{
  if (m_saved)
    ::setenv(m_name.c_str(), m_saved->c_str(), 1);
  else
    ::unsetenv(m_name.c_str());
}
} // namespace TestSupport
