#pragma once

#include "fig_global.h"

#include "token_info.h"

#include <QString>

#include <iosfwd>
#include <map>
#include <vector>

namespace Kyb
{
class UnitData;

namespace IO
{
class InStream;
class OutStream;
} // namespace IO

namespace Fig2
{
class ChartParameters;
class Element;
class Figure;

// The host's supplier of data series for generic charts. The base keeps how
// often each chart token is registered, the figures to update, and builds and
// parses chart token strings ("GENERIC_CHART/<head>/<part>/...").
class KYBFIGURE2_EXPORT ChartInterface
{
public:
  // One data series: name, group path (outermost first) and token category.
  class KYBFIGURE2_EXPORT DataToken
  {
  public:
    DataToken();
    explicit DataToken(const QString& name);
    DataToken(const QString& name, const std::vector<QString>& groups);
    DataToken(const QString& name, const QString& group);

    const QString& getName() const { return m_name; }
    void setName(const QString& name) { m_name = name; }
    const std::vector<QString>& getGroups() const { return m_groups; }
    void setGroups(const std::vector<QString>& groups) { m_groups = groups; }
    Kyb::TokenInfo::Category_t getCategory() const { return m_category; }
    void setCategory(Kyb::TokenInfo::Category_t category) { m_category = category; }
    void setParams(const QString& name, const std::vector<QString>& groups);
    bool isEmpty() const { return m_name.isEmpty(); }

    // A strict order: name, category, group count, then the first differing group.
    bool operator<(const DataToken& other) const;
    bool operator==(const DataToken& other) const;
    bool operator!=(const DataToken& other) const { return !(*this == other); }

    void load(Kyb::IO::InStream& stream);
    void save(Kyb::IO::OutStream& stream) const;
    QString getParameterString(const QString& prefix) const;
    void createFromParameterString(QString& text, const QString& prefix);

    static const char* const PARAM_NAME;
    static const char* const PARAM_GROUP;
    static const char* const PARAM_GROUPS;
    static const char* const PARAM_CATEGORY;

  private:
    void readBlock(Kyb::IO::InStream& stream);

    QString m_name;
    std::vector<QString> m_groups;
    Kyb::TokenInfo::Category_t m_category;
  };

  ChartInterface();
  // Detaches every figure that still uses this interface.
  virtual ~ChartInterface();

  virtual void chartTokenUsed(const QString& token) = 0;
  virtual void chartTokenNoMoreUsed(const QString& token) = 0;
  virtual std::vector<DataToken> getTokensX() = 0;
  virtual std::vector<DataToken> getTokensY() = 0;
  virtual QString getGroupDisplayName(const QString& groupKey) = 0;
  virtual QString getDescription(const DataToken& token) = 0;
  virtual QString getLegendDescription(const DataToken& token, const ChartParameters& parameters) const;
  virtual Kyb::UnitData getUnit(const DataToken& token) = 0;
  virtual bool getDefaultParameters(const DataToken& token, ChartParameters* parameters) const;

  // The chart interface of the element's figure, or null.
  static ChartInterface* getInterface(const Element* element);
  static QString createToken(const QString& head, const std::vector<QString>& parts);
  static bool parseToken(QString token, QString* head, std::vector<QString>* parts);
  static bool isGenericChartToken(const QString& token);

  void registerChartToken(const QString& token);
  void unregisterChartToken(const QString& token);
  std::vector<QString> getChartTokens() const;

  void registerFigureForUpdate(Figure* figure);
  void unregisterFigureForUpdate(Figure* figure);
  // Lets every generic chart of every registered figure drop the series the host no longer offers.
  void tokenDeleted();

  static const char* const TOKEN_PREFIX;

private:
  static QString quoteToken(const QString& part);

  std::map<QString, int> m_tokenCounters;
  std::vector<Figure*> m_figures;
  bool m_destroying = false;
};

KYBFIGURE2_EXPORT std::ostream& operator<<(std::ostream& stream, const ChartInterface::DataToken& token);
KYBFIGURE2_EXPORT std::istream& operator>>(std::istream& stream, ChartInterface::DataToken& token);

} // namespace Fig2
} // namespace Kyb
