#pragma once

#include "token_global.h"
#include "token_value.h"

#include <QString>
#include <map>
#include <memory>

namespace Kyb
{
// Computes the current value of one token.
class KYBTOKEN_EXPORT TokenFunctor
{
public:
  virtual ~TokenFunctor();
  virtual Value operator()() const = 0;
};

// Binds token names to the functors that compute their values. The map owns
// its functors, so it cannot be copied.
class KYBTOKEN_EXPORT TokenFunctorMap
{
public:
  TokenFunctorMap();
  TokenFunctorMap(const TokenFunctorMap&) = delete;
  TokenFunctorMap& operator=(const TokenFunctorMap&) = delete;
  ~TokenFunctorMap();

  // Takes ownership; a functor already stored under the name is deleted.
  void addFunctor(const QString& name, const TokenFunctor* functor);
  // False, leaving *value unchanged, when no functor is stored under the name.
  bool getValue(const QString& name, Value* value) const;

private:
  std::map<QString, std::unique_ptr<const TokenFunctor>> m_functors;
};

} // namespace Kyb
