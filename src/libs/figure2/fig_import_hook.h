#pragma once

#include "fig_global.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace Kyb::Fig2
{
class Element;
class Figure;

// Lets modules built on the figure library adapt figures and label texts
// read from files. Registered hooks are not owned and are called in
// registration order.
class KYBFIGURE2_EXPORT ImportHook
{
public:
  ImportHook() = default;
  ImportHook(const ImportHook&) = default;
  ImportHook& operator=(const ImportHook&) = default;
  virtual ~ImportHook();

  virtual void convertFigure(Figure* figure) const;
  virtual QString convertLabelText(const Element* label, const QString& text) const;

  static void registerImportHook(ImportHook* hook);
  static void unregisterImportHook(ImportHook* hook);
  static const std::vector<ImportHook*>& getImportHooks() { return _hooks; }
  static void callConvertFigure(Figure* figure);
  static QString callConvertLabelText(const Element* label, const QString& text);

private:
  static std::vector<ImportHook*> _hooks;
};

// A note an element keeps about where it came from.
class KYBFIGURE2_EXPORT ImportInfo
{
public:
  ImportInfo() = default;
  ImportInfo(const ImportInfo&) = default;
  ImportInfo& operator=(const ImportInfo&) = default;
  virtual ~ImportInfo();

  virtual ImportInfo* copy() const = 0;
};

// Which kind of data token an image element referred to in an older stream.
class KYBFIGURE2_EXPORT ImageImportInfo : public ImportInfo
{
public:
  enum TokenType_t : std::uint32_t
  {
    NOT_SET = 0,
    IMAGE_TOKEN = 1,
    SNAPSHOT_TOKEN = 2
  };

  ImageImportInfo() = default;
  ImageImportInfo(const ImageImportInfo&) = default;
  ImageImportInfo& operator=(const ImageImportInfo&) = default;
  ~ImageImportInfo() override;

  ImportInfo* copy() const override { return new ImageImportInfo(*this); }
  TokenType_t getTokenType() const { return m_tokenType; }
  void setTokenType(TokenType_t type) { m_tokenType = type; }

private:
  TokenType_t m_tokenType = NOT_SET;
};

} // namespace Kyb::Fig2
