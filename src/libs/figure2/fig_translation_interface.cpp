#include "fig_translation_interface.h"

#include "kyb_error.h"

namespace Kyb::Fig2
{
TranslationInterface* TranslationInterface::_instance = nullptr;

TranslationInterface::TranslationInterface()
{
  if (_instance)
    KYB_PROG_ERROR("Only one instance is allowed");
  _instance = this;
}

TranslationInterface::~TranslationInterface()
{
  if (_instance == this)
    _instance = nullptr;
}

} // namespace Kyb::Fig2
