#pragma once

#include "fig_global.h"

#include <QString>

namespace Kyb::Fig2
{
// The host hook that turns a data source token into a readable description.
// At most one exists at a time.
class KYBFIGURE2_EXPORT TranslationInterface
{
public:
  TranslationInterface();
  TranslationInterface(const TranslationInterface&) = delete;
  TranslationInterface& operator=(const TranslationInterface&) = delete;
  virtual ~TranslationInterface();

  virtual QString getSourceDescription(const QString& sourceToken) const = 0;

  static TranslationInterface* getInterface() { return _instance; }

private:
  static TranslationInterface* _instance;
};

} // namespace Kyb::Fig2
