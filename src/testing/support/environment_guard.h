#pragma once

#include <optional>
#include <string>

namespace TestSupport
{
// Sets an environment variable, or unsets it when `value` is null, for the
// lifetime of the object; the previous state comes back afterwards.
class EnvironmentGuard
{
public:
  EnvironmentGuard(std::string name, const char* value);
  ~EnvironmentGuard();
  EnvironmentGuard(const EnvironmentGuard&) = delete;
  EnvironmentGuard& operator=(const EnvironmentGuard&) = delete;

private:
  std::string m_name;
  std::optional<std::string> m_saved;
};
} // namespace TestSupport
