#pragma once

#include "token_global.h"

namespace Kyb
{
class TokenInfo;

// Decides which tokens are left out when tokens are collected.
class KYBTOKEN_EXPORT TokenFilter
{
public:
  virtual ~TokenFilter();
  // True: leave the token out.
  virtual bool isFiltered(const TokenInfo& info) const = 0;
};

// Keeps every token.
class KYBTOKEN_EXPORT TokenAllPassFilter : public TokenFilter
{
public:
  ~TokenAllPassFilter() override;
  bool isFiltered(const TokenInfo& info) const override;
};

} // namespace Kyb
