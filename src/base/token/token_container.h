#pragma once

#include "token_global.h"
#include "token_info.h"
#include "token_interface.h"

#include <QString>
#include <cstdint>
#include <map>
#include <vector>

namespace Kyb
{
class TokenFilter;

namespace IO
{
class InStream;
class OutStream;
} // namespace IO

// A frozen copy of another interface's tokens for one stage, or tokens filled
// in by hand. Descriptions keep their format prefixes; values are keyed by the
// bare token name.
class KYBTOKEN_EXPORT TokenContainer : public TokenInterface
{
public:
  TokenContainer();
  // Snapshot of the tokens that pass the filter and whose names parse.
  TokenContainer(const TokenInterface* source, const TokenFilter& filter, const StageIdentifier& stage);
  // The copy starts its own change count at 0.
  TokenContainer(const TokenContainer& other);
  TokenContainer& operator=(const TokenContainer& other);
  ~TokenContainer() override;

  // Replaces the caller's descriptions.
  void getTokens(std::vector<TokenInfo>* tokens) const override;
  // The stage is ignored: the container holds one stage.
  Value getValue(QString name, const IndexIdentifier& index, const StageIdentifier& stage) const override;
  std::uint32_t getModifiedCounter(const QString& name) const override;

  // Appends the description, also when its name is known already.
  void insertToken(const TokenInfo& info, const Value& value);
  // Appends the description only for a name without a value yet.
  void setValue(const TokenInfo& info, const Value& value);
  void clear();
  void updateModifiedCounter() { ++m_modifiedCounter; }

  void save(IO::OutStream* out) const;
  void load(IO::InStream* in);

private:
  // Stores the value under the bare name of the description; false when the
  // name does not parse.
  bool storeValue(const TokenInfo& info, const Value& value);
  void loadValues(IO::InStream* in, const std::vector<QString>& keys);

  std::vector<TokenInfo> m_infos;
  std::map<QString, Value> m_values;
  std::uint32_t m_modifiedCounter = 0;
};

} // namespace Kyb
