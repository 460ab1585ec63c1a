// Block and text forms of legends and their data, every stored version.

#include "leg_legend.h"

#include "leg_text_io.h"

#include "io_istream.h"
#include "io_ostream.h"

#include <algorithm>
#include <cstdint>
#include <istream>
#include <ostream>

namespace Kyb::Legend2
{
namespace
{
const QString LOAD_ERROR = QStringLiteral("failed to load legend parameters");

// Enumerations from files are checked: out-of-range values would break the
// parameter text of the legend later.
template <class Enum>
Enum checkedEnum(std::uint32_t value)
{
  if (value > 2)
    throw Kyb::IO::StreamException(LOAD_ERROR);
  return Enum(value);
}

template <class Enum>
bool readEnum(std::istream& in, Enum* value)
{
  int number = 0;
  if (!(in >> number))
    return false;
  if (number < 0 || number > 2)
  {
    in.setstate(std::ios::failbit);
    return false;
  }
  *value = Enum(number);
  return true;
}

std::uint32_t readUInt(Kyb::IO::InStream* stream)
{
  unsigned int value = 0;
  stream->readUInt(&value);
  return value;
}

bool readBool(Kyb::IO::InStream* stream)
{
  bool value = false;
  stream->readBool(&value);
  return value;
}

double readDouble(Kyb::IO::InStream* stream)
{
  double value = 0.0;
  stream->readDouble(&value);
  return value;
}

Kyb::Color readColor(Kyb::IO::InStream* stream)
{
  Kyb::Color color;
  stream->readColor(&color);
  return color;
}

QString readString(Kyb::IO::InStream* stream)
{
  QString text;
  stream->readString(&text);
  return text;
}

void writeSeparatedDouble(std::ostream& out, double value)
{
  TextIO::writeDouble(out, value);
  out << ' ';
}

void writeSeparatedText(std::ostream& out, const QString& text)
{
  TextIO::writeText(out, text);
  out << ' ';
}

// Maximum ticks were written unsigned by older writers and as int now.
int readTicks(std::istream& in)
{
  long long value = 0;
  in >> value;
  return value < 0 ? -1 : static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}
} // namespace

// ---- blocks

void Legend::save(Kyb::IO::OutStream* stream) const
{
  using Kyb::IO::Stream;
  const QString unitId = Kyb::Unit::getID(m_unit);
  stream->beginBlock(Stream::blockSize(97 + std::uint64_t(Stream::sizeOf(m_template_name)) +
                                       Stream::sizeOf(m_unit_name) + Stream::sizeOf(unitId)),
                     10);
  stream->writeString(m_template_name);
  stream->writeUInt(m_color_mode);
  stream->writeUInt(m_scale_mode);
  stream->writeBool(m_use_sigma);
  stream->writeUInt(m_sigma);
  stream->writeDouble(m_fixed_minimum);
  stream->writeDouble(m_fixed_maximum);
  stream->writeInt(m_digits);
  stream->writeUInt(static_cast<unsigned int>(m_max_ticks));
  stream->writeString(unitId);
  stream->writeUInt(unsigned(m_active_unit));
  stream->writeString(m_unit_name);
  stream->writeBool(m_use_extrema_colors);
  stream->writeColor(m_min_color);
  stream->writeColor(m_max_color);
  stream->writeBool(m_min_color_valid);
  stream->writeBool(m_max_color_valid);
  stream->writeColor(m_uncomputed_color);
  stream->writeBool(m_uncomputed_color_valid);
  stream->writeUInt(m_constraints.getMaxAutoType());
  stream->writeUInt(m_constraints.getMinAutoType());
  stream->writeDouble(m_constraints.getMaxAutoMax());
  stream->writeDouble(m_constraints.getMaxAutoMin());
  stream->writeDouble(m_constraints.getMinAutoMax());
  stream->writeDouble(m_constraints.getMinAutoMin());
  stream->endBlock();
  m_lut.save(stream);
}

void Legend::resolveStoredUnit(const QString& id)
{
  bool known = false;
  m_unit = Kyb::Unit::getUnit(id, &known);
  if (!known)
    throw Kyb::IO::StreamException(QStringLiteral("unknown unit identifier"));
}

void Legend::load(Kyb::IO::InStream* stream)
{
  stream->openBlock();
  const std::uint32_t version = stream->getBlockVersion();
  m_template_name.clear();
  if (version < 1 || version > 10)
    throw Kyb::IO::StreamException(LOAD_ERROR);
  // Read into a copy: a damaged block leaves this legend as it was.
  Legend loaded = *this;
  QString lutName;
  bool inverse = false;
  bool autoscale = false;
  if (version >= 9)
  {
    loaded.m_template_name = readString(stream);
    loaded.m_color_mode = checkedEnum<ColorMode_t>(readUInt(stream));
    if (version == 10)
      loaded.m_scale_mode = checkedEnum<ScaleMode_t>(readUInt(stream));
    else
      autoscale = readBool(stream);
  }
  else
  {
    lutName = readString(stream);
    loaded.m_color_mode = checkedEnum<ColorMode_t>(readUInt(stream));
    inverse = readBool(stream);
    autoscale = readBool(stream);
  }
  loaded.m_use_sigma = readBool(stream);
  loaded.m_sigma = readUInt(stream);
  loaded.m_fixed_minimum = readDouble(stream);
  loaded.m_fixed_maximum = readDouble(stream);
  stream->readInt(&loaded.m_digits);
  loaded.m_max_ticks = static_cast<std::int32_t>(readUInt(stream));
  if (version <= 8)
    readDouble(stream); // no longer used
  loaded.resolveStoredUnit(readString(stream));
  loaded.m_active_unit = Kyb::Unit::Units_t(readUInt(stream));
  if (version >= 2)
    loaded.m_unit_name = readString(stream);
  if (version >= 4 && version <= 6)
  {
    const std::uint32_t extremaMode = readUInt(stream);
    loaded.m_min_color = readColor(stream);
    loaded.m_max_color = readColor(stream);
    loaded.m_use_extrema_colors = extremaMode != 0;
    if (extremaMode == 1 || extremaMode == 2)
      loaded.m_min_color_valid = loaded.m_max_color_valid = extremaMode == 2;
  }
  if (version >= 7)
  {
    loaded.m_use_extrema_colors = readBool(stream);
    loaded.m_min_color = readColor(stream);
    loaded.m_max_color = readColor(stream);
    loaded.m_min_color_valid = readBool(stream);
    loaded.m_max_color_valid = readBool(stream);
    loaded.m_uncomputed_color = readColor(stream);
    loaded.m_uncomputed_color_valid = readBool(stream);
  }
  if (version >= 8)
  {
    Constraints& c = loaded.m_constraints;
    c.setMaxAutoType(checkedEnum<Auto_t>(readUInt(stream)));
    c.setMinAutoType(checkedEnum<Auto_t>(readUInt(stream)));
    c.setMaxAutoMax(readDouble(stream));
    c.setMaxAutoMin(readDouble(stream));
    c.setMinAutoMax(readDouble(stream));
    c.setMinAutoMin(readDouble(stream));
  }
  stream->skipBlock();
  if (version <= 2)
    loaded.m_lut = LUT(lutName);
  else
    loaded.m_lut.load(stream);
  if (version < 8 && loaded.m_digits == 0)
    loaded.m_digits = -1;
  if (version <= 9)
    loaded.applyOldReadingRules(autoscale, inverse);
  loaded.fixupActiveUnit();
  loaded.m_v602_mode = false;
  *this = std::move(loaded);
}

void Data::save(Kyb::IO::OutStream* stream) const
{
  stream->beginBlock(32, 3);
  stream->writeDouble(m_dynamic_minimum);
  stream->writeDouble(m_dynamic_maximum);
  stream->writeDouble(m_average);
  stream->writeDouble(m_sigma_value);
  stream->endBlock();
}

void Data::load(Kyb::IO::InStream* stream)
{
  stream->openBlock();
  const std::uint32_t version = stream->getBlockVersion();
  if (version < 1 || version > 3)
    throw Kyb::IO::StreamException(QStringLiteral("failed to load current legend data"));
  Data loaded;
  stream->readDouble(&loaded.m_dynamic_minimum);
  stream->readDouble(&loaded.m_dynamic_maximum);
  if (version < 3)
  {
    int ignored = 0;
    stream->readInt(&ignored);
  }
  stream->readDouble(&loaded.m_average);
  stream->readDouble(&loaded.m_sigma_value);
  stream->skipBlock();
  *this = loaded;
}

// ---- text records

std::ostream& operator<<(std::ostream& out, const Legend& legend)
{
  const Constraints& c = legend.m_constraints;
  out << 9 << ' ';
  writeSeparatedText(out, legend.m_template_name);
  out << legend.m_color_mode << ' ' << legend.m_scale_mode << ' ' << (legend.m_use_sigma ? 1 : 0) << ' '
      << legend.m_sigma << ' ';
  writeSeparatedDouble(out, legend.getFixedMinimum());
  writeSeparatedDouble(out, legend.getFixedMaximum());
  out << legend.m_digits << ' ' << legend.m_max_ticks << ' ';
  writeSeparatedText(out, legend.getUnitName());
  out << (legend.m_use_extrema_colors ? 1 : 0) << ' ' << legend.m_min_color << ' ' << legend.m_max_color << ' '
      << int(legend.m_active_unit) << ' ';
  writeSeparatedText(out, Kyb::Unit::getID(legend.m_unit));
  out << (legend.m_min_color_valid ? 1 : 0) << ' ' << (legend.m_max_color_valid ? 1 : 0) << ' '
      << legend.m_uncomputed_color << ' ' << (legend.m_uncomputed_color_valid ? 1 : 0) << ' ' << c.getMaxAutoType()
      << ' ';
  writeSeparatedDouble(out, c.getMaxAutoMax());
  writeSeparatedDouble(out, c.getMaxAutoMin());
  out << c.getMinAutoType() << ' ';
  writeSeparatedDouble(out, c.getMinAutoMax());
  writeSeparatedDouble(out, c.getMinAutoMin());
  return out << legend.m_lut;
}

std::istream& operator>>(std::istream& in, Legend& legend)
{
  int version = 0;
  if (!(in >> version))
    return in;
  if (version < 1 || version > 9)
  {
    in.setstate(std::ios::failbit);
    return in;
  }
  // Everything goes into temporaries; the legend changes only when all was read.
  QString lutName, templateName, unitName, unitId = Kyb::Unit::getID(legend.m_unit);
  bool inverse = false, autoscale = false, useSigma = false, useExtrema = false;
  bool minValid = true, maxValid = true, uncomputedValid = false;
  ColorMode_t colorMode = ColorFullRange;
  ScaleMode_t scaleMode = ScaleFixed;
  unsigned int sigma = 0;
  int extremaMode = 0, digits = 0, maxTicks = 0, activeUnit = int(legend.m_active_unit);
  double fixedMinimum = 0.0, fixedMaximum = 0.0;
  Kyb::Color minColor(0, 0, 0), maxColor(0, 0, 0), uncomputedColor(0, 0, 0);
  Constraints constraints;
  LUT lut;

  if (version >= 8)
    TextIO::readText(in, &templateName);
  else
    TextIO::readText(in, &lutName);
  readEnum(in, &colorMode);
  if (version == 9)
    readEnum(in, &scaleMode);
  else if (version == 8)
    in >> autoscale;
  else
    in >> inverse >> autoscale;
  in >> useSigma >> sigma;
  TextIO::readDouble(in, &fixedMinimum);
  TextIO::readDouble(in, &fixedMaximum);
  in >> digits;
  maxTicks = readTicks(in);
  if (version == 1)
  {
    double ignored = 0.0;
    TextIO::readDouble(in, &ignored);
  }
  TextIO::readText(in, &unitName);
  if (version <= 4)
  {
    if (version >= 3)
      in >> extremaMode >> minColor >> maxColor;
    if (version == 4)
      TextIO::readText(in >> activeUnit, &unitId);
    useExtrema = extremaMode == 1 || extremaMode == 2;
    minValid = maxValid = extremaMode != 1;
  }
  else
  {
    in >> useExtrema >> minColor >> maxColor >> activeUnit;
    TextIO::readText(in, &unitId);
    in >> minValid >> maxValid >> uncomputedColor >> uncomputedValid;
  }
  if (version >= 6)
  {
    Auto_t maxType = AutoAutomatic, minType = AutoAutomatic;
    double maxMax = 0.0, maxMin = 0.0, minMax = 0.0, minMin = 0.0;
    readEnum(in, &maxType);
    TextIO::readDouble(in, &maxMax);
    TextIO::readDouble(in, &maxMin);
    readEnum(in, &minType);
    TextIO::readDouble(in, &minMax);
    TextIO::readDouble(in, &minMin);
    constraints.setMaxAutoType(maxType);
    constraints.setMaxAutoMax(maxMax);
    constraints.setMaxAutoMin(maxMin);
    constraints.setMinAutoType(minType);
    constraints.setMinAutoMax(minMax);
    constraints.setMinAutoMin(minMin);
  }
  if (version >= 7)
    in >> lut;
  else
    lut = LUT(lutName);
  if (inverse)
    lut.invertColors();
  if (version <= 8)
    scaleMode = !autoscale ? ScaleFixed : (constraints.hasAutomaticEnds() ? ScaleAutomatic : ScaleConstraints);
  bool knownUnit = false;
  const Kyb::Unit* unit = Kyb::Unit::getUnit(unitId, &knownUnit);
  if (in && !knownUnit)
    in.setstate(std::ios::failbit);
  if (!in)
    return in;

  if (version < 6 && digits == 0)
    digits = -1;
  legend.m_lut = lut;
  legend.m_template_name = templateName;
  legend.m_color_mode = colorMode;
  legend.m_use_sigma = useSigma;
  legend.m_scale_mode = scaleMode;
  legend.m_sigma = sigma;
  legend.setFixedMinimum(std::max(fixedMinimum, -MAX_LEGEND));
  legend.setFixedMaximum(std::min(fixedMaximum, MAX_LEGEND));
  legend.setDigits(digits);
  legend.setMaxTicks(maxTicks);
  legend.m_unit_name = unitName;
  legend.m_unit = unit;
  legend.m_active_unit = Kyb::Unit::Units_t(activeUnit);
  legend.fixupActiveUnit();
  legend.m_use_extrema_colors = useExtrema;
  legend.setMinColor(minColor, minValid);
  legend.setMaxColor(maxColor, maxValid);
  legend.setUncomputedColor(uncomputedColor, uncomputedValid);
  legend.m_constraints = constraints;
  legend.m_v602_mode = false;
  return in;
}

std::ostream& operator<<(std::ostream& out, const Data& data)
{
  out << 2 << ' ';
  writeSeparatedDouble(out, data.getDynamicMinimum());
  writeSeparatedDouble(out, data.getDynamicMaximum());
  writeSeparatedDouble(out, data.getAverage());
  TextIO::writeDouble(out, data.getSigmaValue());
  return out;
}

std::istream& operator>>(std::istream& in, Data& data)
{
  unsigned int version = 0;
  if (!(in >> version))
    return in;
  if (version != 1 && version != 2)
  {
    in.setstate(std::ios::failbit);
    return in;
  }
  double minimum = 0.0, maximum = 0.0, average = 0.0, sigma = 0.0;
  TextIO::readDouble(in, &minimum);
  TextIO::readDouble(in, &maximum);
  if (version == 1)
  {
    unsigned int ignored = 0;
    in >> ignored;
  }
  TextIO::readDouble(in, &average);
  TextIO::readDouble(in, &sigma);
  if (!in)
    return in;
  data.setDynamicMinimum(minimum);
  data.setDynamicMaximum(maximum);
  data.setAverage(average);
  data.setSigmaValue(sigma);
  return in;
}

} // namespace Kyb::Legend2
