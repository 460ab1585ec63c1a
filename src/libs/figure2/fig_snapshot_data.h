#pragma once

#include "fig_chart_interface.h"
#include "fig_global.h"
#include "fig_token_interface.h"

#include "token_filter.h"

#include <QString>

#include <map>

namespace Kyb
{
class TokenContainer;

namespace IO
{
class InStream;
class OutStream;
} // namespace IO

namespace Fig2
{
class Element;
class Figure;

// The token interface a snapshot gives its figure: the frozen figure tokens
// first, the frozen project tokens where those know nothing better.
class KYBFIGURE2_EXPORT SnapshotTokenInterface : public FigureTokenInterface
{
public:
  // Neither source is owned; either may be null.
  SnapshotTokenInterface(const FigureTokenInterface* figureTokens, const Kyb::TokenContainer* projectTokens);
  ~SnapshotTokenInterface() override;

  void getTokens(std::vector<Kyb::TokenInfo>* tokens) const override;
  Kyb::Value getValue(QString name, const Kyb::IndexIdentifier& index,
                      const Kyb::StageIdentifier& stage) const override;
  std::uint32_t getModifiedCounter(const QString& name) const override;
  const ImageData* getImage(const QString& name) const override;
  void releaseImage(const QString& name) const override;
  const ChartData* getChart(const QString& name) const override;
  void releaseChart(const QString& name) const override;
  const SnapshotData* getSnapshot(const QString& name) const override;
  void releaseSnapshot(const QString& name) const override;

private:
  const FigureTokenInterface* m_figureTokens;
  const Kyb::TokenContainer* m_projectTokens;
};

// Answers for the chart interface of a figure that was frozen into a snapshot:
// the series names and legend descriptions its generic charts showed then.
class KYBFIGURE2_EXPORT SnapshotChartInterface : public ChartInterface
{
public:
  SnapshotChartInterface() = default;
  // Records the legend descriptions of the figure's generic charts.
  explicit SnapshotChartInterface(const Figure& source);
  // A new interface with the same descriptions; figures are not taken over.
  SnapshotChartInterface(const SnapshotChartInterface& other);
  SnapshotChartInterface& operator=(const SnapshotChartInterface&) = delete;
  ~SnapshotChartInterface() override;

  void chartTokenUsed(const QString& token) override;
  void chartTokenNoMoreUsed(const QString& token) override;
  std::vector<DataToken> getTokensX() override;
  std::vector<DataToken> getTokensY() override;
  QString getGroupDisplayName(const QString& group) override;
  QString getDescription(const DataToken& token) override;
  QString getLegendDescription(const DataToken& token, const ChartParameters& parameters) const override;
  Kyb::UnitData getUnit(const DataToken& token) override;

  // Adds the descriptions of the source figure's generic charts; a name that
  // is known already keeps its first description. The figure must have a
  // chart interface.
  void merge(const Figure& source);

  // The entry blocks: a count block, then one block per entry.
  void saveEntries(Kyb::IO::OutStream& stream) const;
  void loadEntries(Kyb::IO::InStream& stream);

private:
  struct Entry
  {
    QString token;
    QString description;
  };

  QString findDescription(const QString& name) const;
  void insert(const QString& name, const QString& description);

  std::map<QString, Entry> m_entries;
};

// Chooses the elements that are left out of a snapshot.
class KYBFIGURE2_EXPORT SnapshotElementFilter
{
public:
  virtual ~SnapshotElementFilter();
  // True: the element is not copied.
  virtual bool isFiltered(const Element& element) const = 0;
};

// Copies every element.
class KYBFIGURE2_EXPORT SnapshotAllElementFilter : public SnapshotElementFilter
{
public:
  ~SnapshotAllElementFilter() override;
  bool isFiltered(const Element& element) const override;
};

// Leaves out the tokens that the figure does not use, and those whose names do not parse.
class KYBFIGURE2_EXPORT UsedTokenFilter : public Kyb::TokenFilter
{
public:
  // The figure is not owned.
  explicit UsedTokenFilter(const Figure* figure);
  ~UsedTokenFilter() override;
  bool isFiltered(const Kyb::TokenInfo& info) const override;

private:
  const Figure* m_figure;
};

} // namespace Fig2
} // namespace Kyb
