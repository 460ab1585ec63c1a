#include "fig_token_interface.h"

#include "kyb_error.h"
#include "token_info.h"
#include "token_value.h"

namespace Kyb::Fig2
{
FigureTokenInterface::~FigureTokenInterface() = default;

std::vector<QString> FigureTokenInterface::getTokenGrouping(const QString&) const
{
  return {};
}

QString FigureTokenInterface::getTokenGroupName(const QString&) const
{
  KYB_PROG_ERROR("Group names not supported");
}

QString FigureTokenInterface::getTokenGroupIconId(const QString&) const
{
  return QString();
}

EmptyFigureTokenInterface::~EmptyFigureTokenInterface() = default;

void EmptyFigureTokenInterface::getTokens(std::vector<Kyb::TokenInfo>* tokens) const
{
  tokens->clear();
}

Kyb::Value EmptyFigureTokenInterface::getValue(QString, const Kyb::IndexIdentifier&, const Kyb::StageIdentifier&) const
{
  return Kyb::Value::UNKNOWN;
}

void EmptyFigureTokenInterface::releaseImage(const QString&) const
{
  KYB_PROG_ERROR("Image token not locked");
}

void EmptyFigureTokenInterface::releaseChart(const QString&) const
{
  KYB_PROG_ERROR("Chart token not locked");
}

void EmptyFigureTokenInterface::releaseSnapshot(const QString&) const
{
  KYB_PROG_ERROR("Snapshot token not locked");
}

} // namespace Kyb::Fig2
