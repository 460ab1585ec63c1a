#include "cal_member_tokens.h"

#include "token_interface.h"

namespace Kyb::Cal::CalNS
{
QString bareTokenName(const QString& key)
{
  QString name;
  TokenInterface::parseToken(key, &name, nullptr);
  return name;
}

TokenInfo makeToken(const char* context, const TokenRow& row, bool hasIndex)
{
  return TokenInfo(row.category, row.type, QString::fromUtf8(row.key), translate(context, row.display), hasIndex);
}
} // namespace Kyb::Cal::CalNS
