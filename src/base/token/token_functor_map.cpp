#include "token_functor_map.h"

namespace Kyb
{
TokenFunctor::~TokenFunctor() = default;

TokenFunctorMap::TokenFunctorMap() = default;

TokenFunctorMap::~TokenFunctorMap() = default;

void TokenFunctorMap::addFunctor(const QString& name, const TokenFunctor* functor)
{
  std::unique_ptr<const TokenFunctor>& slot = m_functors[name];
  if (slot.get() != functor) // adding the stored functor again must not delete it
    slot.reset(functor);
}

bool TokenFunctorMap::getValue(const QString& name, Value* value) const
{
  const auto found = m_functors.find(name);
  if (found == m_functors.end())
    return false;
  *value = (*found->second)();
  return true;
}

} // namespace Kyb
