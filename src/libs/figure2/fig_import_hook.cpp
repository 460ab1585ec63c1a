#include "fig_import_hook.h"

#include "kyb_error.h"

#include <algorithm>

namespace Kyb::Fig2
{
std::vector<ImportHook*> ImportHook::_hooks;

ImportHook::~ImportHook() = default;

void ImportHook::convertFigure(Figure*) const {}

QString ImportHook::convertLabelText(const Element*, const QString& text) const
{
  return text;
}

void ImportHook::registerImportHook(ImportHook* hook)
{
  _hooks.push_back(hook);
}

void ImportHook::unregisterImportHook(ImportHook* hook)
{
  const auto found = std::find(_hooks.begin(), _hooks.end(), hook);
  if (found == _hooks.end())
    ProgError("Kyb::Fig2::ImportHook::unregisterImportHook", "fig_import", __LINE__, "Import hook is not registered");
  _hooks.erase(found);
}

void ImportHook::callConvertFigure(Figure* figure)
{
  // By index: a hook registered during the walk is called in the same walk.
  for (std::size_t i = 0; i < _hooks.size(); ++i)
    _hooks[i]->convertFigure(figure);
}

QString ImportHook::callConvertLabelText(const Element* label, const QString& text)
{
  QString result = text;
  for (std::size_t i = 0; i < _hooks.size(); ++i)
    result = _hooks[i]->convertLabelText(label, result);
  return result;
}

ImportInfo::~ImportInfo() = default;

ImageImportInfo::~ImageImportInfo() = default;

} // namespace Kyb::Fig2
