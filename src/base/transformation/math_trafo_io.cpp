#include "math_trafo_io.h"

#include "io_istream.h"
#include "io_ostream.h"
#include "kyb_error.h"
#include "kyb_os.h"
#include "kyb_text_tools.h"
#include "kyb_translator.h"
#include "kyb_unit.h"
#include "token_format.h"

#include <cstdio>

namespace Kyb
{
namespace
{
constexpr std::uint32_t FILE_VERSION = 1;
constexpr std::uint32_t BLOCK_VERSION = 1;
// Two flags of one byte and two matrices of 16 doubles.
constexpr std::uint32_t BLOCK_SIZE = 2 * 1 + 2 * 16 * 8;

QString errorText(const char* text)
{
  return Kyb::translate("TRANSFORMATION_err", text);
}

void writeMatrix(IO::OutStream& out, const Transformation& t)
{
  for (unsigned int row = 0; row < 4; ++row)
    for (unsigned int column = 0; column < 4; ++column)
      out.writeDouble(t.getMatrix(column, row));
}

Transformation readMatrix(IO::InStream& in)
{
  double matrix[4][4];
  for (auto& row : matrix)
    for (double& value : row)
      in.readDouble(&value);
  return Transformation(matrix);
}

QString unitText(const Unit& unit, double internal, int precision)
{
  return QString::number(unit.to(internal), 'f', precision) + unit.getName();
}

// The number formatting of QString is that of the C locale, whatever the user's
// locale, so the export reads the same everywhere.
QString sectionText(const QString& title, const Transformation& t)
{
  const int anglePrecision = TokenFormat::getDefaultPrecision(&uAngle);
  const int lengthPrecision = TokenFormat::getDefaultPrecision(&uLength);
  const BaVec3d<double> angles = t.getAngles();
  const BaVec3d<double> translation = t.getTranslation();

  QString text = title + QStringLiteral(":\n\n");
  text += QStringLiteral("Rotation y-Axis: ") + unitText(uAngle, angles.y, anglePrecision) + QLatin1Char('\n');
  text += QStringLiteral("Rotation x-Axis: ") + unitText(uAngle, angles.x, anglePrecision) + QLatin1Char('\n');
  text += QStringLiteral("Rotation z-Axis: ") + unitText(uAngle, angles.z, anglePrecision) + QStringLiteral("\n\n");
  text += QStringLiteral("Translation x: ") + unitText(uLength, translation.x, lengthPrecision) + QLatin1Char('\n');
  text += QStringLiteral("Translation y: ") + unitText(uLength, translation.y, lengthPrecision) + QLatin1Char('\n');
  text +=
      QStringLiteral("Translation z: ") + unitText(uLength, translation.z, lengthPrecision) + QStringLiteral("\n\n");
  text += QString::asprintf("Scale: %e\n\n", t.getScale());
  text += QStringLiteral("Matrix:\n");
  for (unsigned int row = 0; row < 4; ++row)
  {
    for (unsigned int column = 0; column < 4; ++column)
      text += QString::asprintf("%e ", t.getMatrix(column, row));
    text += QLatin1Char('\n');
  }
  return text;
}
} // namespace

const char* const LastAndGlobalTransformation::FILE_TYPE = "LAST-GLOBAL-TRAFO";

LastAndGlobalTransformation::LastAndGlobalTransformation(const Transformation& last, bool lastValid,
                                                         const Transformation& global, bool globalValid)
    : Object(QStringLiteral("NoName")),
      m_last(last),
      m_lastValid(lastValid),
      m_global(global),
      m_globalValid(globalValid)
{}

LastAndGlobalTransformation::~LastAndGlobalTransformation() = default;

QString LastAndGlobalTransformation::getFileNameExtension() const
{
  return QStringLiteral(".trafo");
}

const char* LastAndGlobalTransformation::getMagicKey() const
{
  return FILE_TYPE;
}

bool LastAndGlobalTransformation::saveStream(std::ostream* stream, ErrorLog* log, int, int)
{
  try
  {
    IO::OutStream out(stream, QString::fromLatin1(FILE_TYPE), FILE_VERSION);
    out.beginBlock(BLOCK_SIZE, BLOCK_VERSION);
    out.writeBool(m_lastValid);
    writeMatrix(out, m_last);
    out.writeBool(m_globalValid);
    writeMatrix(out, m_global);
    out.endBlock();
    out.close();
    return true;
  }
  catch (const IO::StreamException& e)
  {
    *log << e.getText() << END_LOG;
    return false;
  }
}

bool LastAndGlobalTransformation::loadStream(std::istream* stream, ErrorLog* log, int, int)
{
  try
  {
    IO::InStream in(stream);
    if (!in.isOfType(QString::fromLatin1(FILE_TYPE)))
    {
      *log << errorText("invalid file type") << END_LOG;
      return false;
    }
    if (in.getVersion() != FILE_VERSION)
    {
      *log << errorText("invalid file version") << ' ' << in.getVersion() << END_LOG;
      return false;
    }
    in.openBlock();
    if (in.getBlockVersion() != BLOCK_VERSION)
    {
      *log << errorText("invalid header block version") << END_LOG;
      return false;
    }
    bool lastValid = false, globalValid = false;
    in.readBool(&lastValid);
    const Transformation last = readMatrix(in);
    in.readBool(&globalValid);
    const Transformation global = readMatrix(in);
    in.skipBlock();

    m_lastValid = lastValid;
    m_last = last;
    m_globalValid = globalValid;
    m_global = global;
    return true;
  }
  catch (const IO::StreamException& e)
  {
    *log << e.getText() << END_LOG;
    return false;
  }
}

bool LastAndGlobalTransformation::exportASCII(const QString& fileName, ErrorLog* log) const
{
  FILE* file = OS::openFileStream(fileName, OS::WRITE_BINARY);
  if (!file)
  {
    *log << "unable to open file: " << fileName << END_LOG;
    return false;
  }
  const QString text = sectionText(QStringLiteral("Last transformation"), m_last) + QStringLiteral("\n\n") +
                       sectionText(QStringLiteral("Global transformation"), m_global);
  const QByteArray bytes = toExportCodec(text);
  const bool written = std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), file) == std::size_t(bytes.size());
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed)
  {
    *log << "unable to write file: " << fileName << END_LOG;
    return false;
  }
  return true;
}

} // namespace Kyb
