#pragma once

#include "fig_figure.h"

#include <QString>
#include <map>
#include <vector>

namespace Kyb::Fig2
{
// A figure whose elements may carry type hints: texts that tell the host which
// kind of data an element expects when the template is filled.
class KYBFIGURE2_EXPORT FigureTemplate : public Figure
{
public:
  static const char* const TEMPLATE_FILE_TYPE_ID;

  FigureTemplate();
  explicit FigureTemplate(const Figure& figure);
  // A copied template carries no type hints.
  FigureTemplate(const FigureTemplate& other);
  ~FigureTemplate() override;

  QString getTypeHint(const Element* element) const;
  // An element that already has a hint keeps it.
  void setTypeHint(const Element* element, const QString& hint);
  void clearImportedData();

  void load(Kyb::IO::InStream& stream, int arg1, int arg2) override;
  void save(Kyb::IO::OutStream& stream, int arg1, int arg2) const override;
  // Both report failures into the log; a failed load leaves the template as it was.
  bool save(const QString& fileName, Kyb::ErrorLog& log) const;
  bool load(const QString& fileName, Kyb::ErrorLog& log);
  static bool canOpenFile(const std::vector<char>& firstBytes);

protected:
  void elementsLoaded() override;

private:
  // A hint counts only while its element is in the figure under the id it
  // had when the hint was set: a deleted element's hint never reaches
  // a later element at the same address.
  struct Hint
  {
    int elementId;
    QString text;
  };

  // The elements in walk order with their live hints; stale entries are dropped.
  std::vector<std::pair<const Element*, QString>> collectHints() const;
  void pruneHints();

  std::map<int, const Element*> m_elementIndex;
  std::map<const Element*, Hint> m_typeHints;
};

} // namespace Kyb::Fig2
