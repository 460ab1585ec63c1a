#include "leg_unit_data.h"

#include "leg_text_io.h"

#include "io_istream.h"
#include "io_ostream.h"
#include "kyb_param_error.h"
#include "kyb_parse_parameter.h"
#include "kyb_translator.h"

#include <istream>
#include <ostream>

namespace Kyb
{
UnitData::UnitData(const Kyb::Unit* unit) : m_unit(unit), m_current(unit ? unit->getDefault() : Kyb::Unit::Units_t(0))
{}

UnitData::UnitData(const Kyb::Unit* unit, Kyb::Unit::Units_t current) : m_unit(unit), m_current(current) {}

UnitData::UnitData(const QString& name) : m_custom_name(name) {}

QString UnitData::getUnitName() const
{
  return m_unit ? m_unit->getUName(m_current) : m_custom_name;
}

bool UnitData::operator==(const UnitData& other) const
{
  return m_unit == other.m_unit && m_current == other.m_current && m_custom_name == other.m_custom_name;
}

QString UnitData::getParameterString(const QString& prefix) const
{
  const QString base = prefix + QLatin1Char('_');
  QString text;
  if (m_unit)
  {
    text += Kyb::Parse::createString(base + QLatin1String(PARAM_UNIT), Kyb::Unit::getID(m_unit));
    text += Kyb::Parse::createString(base + QLatin1String(PARAM_CURRENT_UNIT), m_unit->getUName(m_current));
  }
  text += Kyb::Parse::createString(base + QLatin1String(PARAM_CUSTOM_UNIT), m_custom_name);
  return text;
}

void UnitData::createFromParameterString(QString& text, const QString& prefix)
{
  const QString base = prefix + QLatin1Char('_');
  const QString unitKey = base + QLatin1String(PARAM_UNIT);
  const QString currentKey = base + QLatin1String(PARAM_CURRENT_UNIT);
  const QString customKey = base + QLatin1String(PARAM_CUSTOM_UNIT);
  if (Kyb::Parse::parameterExists(text, unitKey) && Kyb::Parse::parameterExists(text, currentKey))
  {
    bool known = false;
    m_unit = Kyb::Unit::getUnit(Kyb::Parse::getString(text, unitKey), &known);
    if (!m_unit)
      throw Kyb::ParamError(Kyb::translate("Legend_err", "unknown unit id"), -1);
    if (!m_unit->getUnitByName(Kyb::Parse::getString(text, currentKey), &m_current))
      throw Kyb::ParamError(Kyb::translate("Legend_err", "unknown current unit id"), -1);
  }
  if (Kyb::Parse::parameterExists(text, customKey))
    m_custom_name = Kyb::Parse::getString(text, customKey);
}

void UnitData::save(Kyb::IO::OutStream* stream) const
{
  const QString id = m_unit ? Kyb::Unit::getID(m_unit) : QString();
  stream->beginBlock(Kyb::IO::Stream::blockSize(5 + std::uint64_t(Kyb::IO::Stream::sizeOf(id)) +
                                                Kyb::IO::Stream::sizeOf(m_custom_name)),
                     1);
  stream->writeBool(m_unit != nullptr);
  stream->writeUInt(static_cast<unsigned int>(m_current));
  stream->writeString(id);
  stream->writeString(m_custom_name);
  stream->endBlock();
}

void UnitData::load(Kyb::IO::InStream* stream)
{
  stream->openBlock();
  bool hasUnit = false;
  unsigned int current = 0;
  QString id;
  QString custom;
  stream->readBool(&hasUnit);
  stream->readUInt(&current);
  stream->readString(&id);
  stream->readString(&custom);
  stream->closeBlock();
  const Kyb::Unit* unit = hasUnit ? Kyb::Unit::getUnit(id) : nullptr;
  if (hasUnit && !unit)
    throw Kyb::IO::StreamException(QStringLiteral("unknown unit identifier"));
  m_unit = unit;
  m_current = Kyb::Unit::Units_t(current);
  m_custom_name = custom;
}

std::ostream& operator<<(std::ostream& out, const UnitData& data)
{
  out << 1 << ' ' << (data.hasUnit() ? 1 : 0) << ' ' << int(data.getCurrentUnit()) << ' ';
  Legend2::TextIO::writeText(out, data.hasUnit() ? Kyb::Unit::getID(data.getUnit()) : QString());
  out << ' ';
  Legend2::TextIO::writeText(out, data.getUnitName());
  return out;
}

std::istream& operator>>(std::istream& in, UnitData& data)
{
  unsigned int version = 0;
  if (!(in >> version))
    return in;
  if (version != 1)
  {
    in.setstate(std::ios::failbit);
    return in;
  }
  bool hasUnit = false;
  int current = 0;
  QString id;
  QString name;
  in >> hasUnit >> current;
  Legend2::TextIO::readText(in, &id);
  Legend2::TextIO::readText(in, &name);
  if (!in)
    return in;
  const Kyb::Unit* unit = hasUnit ? Kyb::Unit::getUnit(id) : nullptr;
  if (hasUnit && !unit)
  {
    in.setstate(std::ios::failbit);
    return in;
  }
  data.setUnit(unit);
  data.setCurrentUnit(Kyb::Unit::Units_t(current));
  data.setUnitName(name);
  return in;
}

} // namespace Kyb
