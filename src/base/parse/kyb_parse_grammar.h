#pragma once

namespace Kyb
{
class Collector;

// The grammar of parameter texts; its actions are operations of one collector.
class ParameterGrammer
{
public:
  explicit ParameterGrammer(Collector* collector) : m_collector(collector) {}

  // Reads parameters from [begin, end) until no further one matches and
  // returns where reading stopped. A failed expectation is recorded in the
  // collector and stops the run at begin. Exceptions of the actions
  // (ParamError, Collector::FoundException) pass through.
  const char* run(const char* begin, const char* end) const;

private:
  Collector* m_collector;
};

} // namespace Kyb
