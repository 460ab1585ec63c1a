#pragma once

#include "fig_global.h"
#include "token_interface.h"

#include <QString>
#include <vector>

namespace Kyb::Fig2
{
class ChartData;
class ImageData;
class SnapshotData;

// The general token interface extended by the chart, image and snapshot data
// that tokens of those types stand for. Data obtained by a get operation is
// released with the matching release operation and the same name.
class KYBFIGURE2_EXPORT FigureTokenInterface : public Kyb::TokenInterface
{
public:
  ~FigureTokenInterface() override;

  virtual const ImageData* getImage(const QString& name) const = 0;
  virtual void releaseImage(const QString& name) const = 0;
  virtual const ChartData* getChart(const QString& name) const = 0;
  virtual void releaseChart(const QString& name) const = 0;
  virtual const SnapshotData* getSnapshot(const QString& name) const = 0;
  virtual void releaseSnapshot(const QString& name) const = 0;
  virtual std::vector<QString> getTokenGrouping(const QString& name) const;
  virtual QString getTokenGroupName(const QString& name) const;
  virtual QString getTokenGroupIconId(const QString& name) const;
};

// The interface without tokens.
class KYBFIGURE2_EXPORT EmptyFigureTokenInterface : public FigureTokenInterface
{
public:
  ~EmptyFigureTokenInterface() override;

  void getTokens(std::vector<Kyb::TokenInfo>* tokens) const override;
  Kyb::Value getValue(QString name, const Kyb::IndexIdentifier& index,
                      const Kyb::StageIdentifier& stage) const override;
  const ImageData* getImage(const QString&) const override { return nullptr; }
  void releaseImage(const QString& name) const override;
  const ChartData* getChart(const QString&) const override { return nullptr; }
  void releaseChart(const QString& name) const override;
  const SnapshotData* getSnapshot(const QString&) const override { return nullptr; }
  void releaseSnapshot(const QString& name) const override;
};

} // namespace Kyb::Fig2
