#include "kyb_camera_type.h"

#include "kyb_camera_file.h"

#include "io_istream.h"
#include "io_ostream.h"
#include "kyb_error.h"
#include "kyb_param_error.h"
#include "kyb_parse_parameter.h"
#include "kyb_text_tools.h"
#include "kyb_translator.h"

#include <algorithm>
#include <cmath>
#include <istream>
#include <memory>
#include <ostream>

namespace Kyb
{
namespace
{
struct ModelNames
{
  const char* shortName; // parameter texts and translation key
  const char* displayName;
};

constexpr ModelNames MODELS[FG::NUMBER_OF_CAMERA_TYPES] = {
    {"unknown", "unknown"},
    {"vossk_1300g", "vosskuehler ccd1300g (8.3fps)"},
    {"vossk_1300bg", "vosskuehler ccd1300bg (12.5fps)"},
    {"vossk_1300fg", "vosskuehler ccd1300fg (25.0fps)"},
    {"sony_xc75ccir", "sony xc75ce (european 50hz)"},
    {"sony_xc75rs170", "sony xc75 (us 60hz)"},
    {"vossk_ccd4000", "vosskuehler ccd4000 (7.3fps)"},
    {"vossk_cmc1300", "vosskuehler cmc1300 (485 and more fps)"},
    {"basler_a504k", "basler a504k (500 and more fps)"},
    {"baumer_fwx081", "baumer fwx081 (19 fps)"},
    {"baumer_fwx141", "baumer fwx141 (15 fps)"},
    {"baumer_fwx401d", "baumer fwx401d (9 fps)"},
    {"baumer_fwx201", "baumer fwx201 (11 fps)"},
    {"baumer_fwx501d", "baumer fwx501d (7 fps)"},
    {"baumer_fwx06", "baumer fwx06 (50 fps)"},
    {"baumer_txg50i", "baumer txg50i (15fps)"},
    {"dalsa_1_4m100", "dalsa 1.4m100 (100 and more fps)"},
    {"dalsa_4m60", "dalsa 4m60 (60 and more fps)"},
    {"baumer_hxc13", "baumer hxc13 (100/500 and more fps)"},
};

constexpr std::uint32_t STREAM_VERSION = 1;
constexpr std::uint32_t COUNT_BLOCK_VERSION = 1;
constexpr std::uint32_t CAMERA_BLOCK_VERSION = 5;
// The camera block without its two texts.
constexpr std::uint64_t FIXED_BLOCK_SIZE = 40;
constexpr unsigned int TEXT_VERSION = 6;

const ModelNames& namesOf(FG::CameraTypes_t type)
{
  return type >= 0 && type < FG::NUMBER_OF_CAMERA_TYPES ? MODELS[type] : MODELS[FG::CAMERA_UNKNOWN];
}

[[noreturn]] void refuse(const char* text)
{
  throw IO::StreamException(translate("Camera_err", text));
}

// Runs a stream operation; a failure goes to the log, when there is one.
template <class Operation>
bool logFailure(ErrorLog* log, Operation operation)
{
  try
  {
    operation();
    return true;
  }
  catch (const IO::StreamException& error)
  {
    if (log)
      *log << error.getText() << END_LOG;
    return false;
  }
}

Camera::CameraFile& cameraFile()
{
  Camera::CameraFile* file = Camera::CameraFile::instance();
  if (!file)
    KYB_PROG_ERROR("the camera library is not initialised");
  return *file;
}

// Opening failures say which camera file operation failed.
std::unique_ptr<IO::InStream> openCameraFile(const QString& fileName)
{
  std::unique_ptr<IO::InStream> stream;
  try
  {
    stream = std::make_unique<IO::InStream>(fileName);
  }
  catch (const IO::StreamException&)
  {
    refuse("cannot read camera");
  }
  if (!stream->isOfType(CameraType::CAMERA_FILE_TYPE))
    refuse("cannot read camera");
  return stream;
}

std::unique_ptr<IO::OutStream> createCameraFile(const QString& fileName)
{
  std::unique_ptr<IO::OutStream> stream;
  try
  {
    stream = std::make_unique<IO::OutStream>(fileName, CameraType::CAMERA_FILE_TYPE, STREAM_VERSION);
  }
  catch (const IO::StreamException&)
  {
    refuse("cannot write camera");
  }
  return stream;
}

// The text form numbers the levels so that a line without level reads as the user's.
int levelCode(Cfg::Level level)
{
  switch (level)
  {
  case Cfg::SYSTEM_LEVEL:
    return 1;
  case Cfg::PROFILE_LEVEL:
    return 2;
  default:
    return 0;
  }
}

Cfg::Level levelOfCode(int code)
{
  switch (code)
  {
  case 1:
    return Cfg::SYSTEM_LEVEL;
  case 2:
    return Cfg::PROFILE_LEVEL;
  default:
    return Cfg::USER_LEVEL;
  }
}

TString toToken(const QString& text)
{
  return tokenize(TString(text.toUtf8().toStdString()), true);
}

// Format versions before 4 were written in Latin-1.
QString fromToken(const std::string& token, bool utf8)
{
  const TString text = untokenize(TString(token), true);
  const auto size = static_cast<qsizetype>(text.size());
  return utf8 ? QString::fromUtf8(text.data(), size) : QString::fromLatin1(text.data(), size);
}

[[noreturn]] void emptyBase(const char* function)
{
  throw ProgError(function, "kyb_camera_type", __LINE__, "parameter base must not be empty!");
}
} // namespace

const QString CameraType::CAMERA_FILE_TYPE = QStringLiteral("KYB-CAMERA");

CameraType::CameraType() : m_fgFile(QStringLiteral("unknown.cam"))
{
  setName(QStringLiteral("Unknown camera"));
}

bool CameraType::equal(const CameraType& other) const
{
  const double difference = std::fabs(m_pixelSize - other.m_pixelSize);
  const bool samePixelSize =
      other.m_pixelSize != 0.0 ? difference <= 0.0001 * std::fabs(other.m_pixelSize) : std::fabs(m_pixelSize) <= 1e-50;
  return getConfigLevel() == other.getConfigLevel() && getName() == other.getName() && m_width == other.m_width &&
         m_height == other.m_height && m_hpxOffset == other.m_hpxOffset && m_hpyOffset == other.m_hpyOffset &&
         m_fgCamera == other.m_fgCamera && m_trigger == other.m_trigger && m_fgFile == other.m_fgFile &&
         m_fgType == other.m_fgType && m_binarisationOffset == other.m_binarisationOffset &&
         m_rowsChangeable == other.m_rowsChangeable && m_binning2x2 == other.m_binning2x2 &&
         m_binning4x4 == other.m_binning4x4 && samePixelSize;
}

bool operator==(const CameraType& a, const CameraType& b)
{
  return a.equal(b);
}
bool operator!=(const CameraType& a, const CameraType& b)
{
  return !a.equal(b);
}

// ---------------------------------------------------------------- blocks

void CameraType::readBlock(IO::InStream* stream)
{
  stream->openBlock();
  const std::uint32_t version = stream->getBlockVersion();
  if (version > CAMERA_BLOCK_VERSION)
  {
    stream->closeBlock();
    refuse("cannot read camera");
  }
  setConfigLevel(Cfg::USER_LEVEL);
  QString name;
  stream->readString(&name);
  setName(name);
  stream->readUInt(&m_width);
  stream->readUInt(&m_height);
  stream->readInt(&m_hpxOffset);
  stream->readInt(&m_hpyOffset);
  stream->readDouble(&m_pixelSize);
  if (version >= 2)
    stream->readInt(&m_binarisationOffset);
  else
    m_binarisationOffset = 5;
  stream->readBool(&m_fgCamera);
  std::int32_t number = 0;
  stream->readInt(&number);
  m_trigger = Trigger_t(number);
  stream->readString(&m_fgFile);
  stream->readInt(&number);
  m_fgType = FG::CameraTypes_t(number);
  if (version >= 3)
    stream->readBool(&m_rowsChangeable);
  if (version >= 5)
  {
    stream->readBool(&m_binning2x2);
    stream->readBool(&m_binning4x4);
  }
  stream->closeBlock();
}

void CameraType::writeBlock(IO::OutStream* stream) const
{
  const std::uint32_t size =
      IO::Stream::blockSize(FIXED_BLOCK_SIZE + IO::Stream::sizeOf(getName()) + IO::Stream::sizeOf(m_fgFile));
  stream->beginBlock(size, CAMERA_BLOCK_VERSION);
  stream->writeString(getName());
  stream->writeUInt(m_width);
  stream->writeUInt(m_height);
  stream->writeInt(m_hpxOffset);
  stream->writeInt(m_hpyOffset);
  stream->writeDouble(m_pixelSize);
  stream->writeInt(m_binarisationOffset);
  stream->writeBool(m_fgCamera);
  stream->writeInt(m_trigger);
  stream->writeString(m_fgFile);
  stream->writeInt(m_fgType);
  stream->writeBool(m_rowsChangeable);
  stream->writeBool(m_binning2x2);
  stream->writeBool(m_binning4x4);
  stream->endBlock();
}

bool CameraType::load(IO::InStream* stream, ErrorLog* log)
{
  return logFailure(log, [&] { readBlock(stream); });
}

bool CameraType::save(IO::OutStream* stream, ErrorLog* log) const
{
  return logFailure(log, [&] { writeBlock(stream); });
}

bool CameraType::load(const QString& fileName, ErrorLog* log)
{
  return logFailure(log, [&] { readBlock(openCameraFile(fileName).get()); });
}

bool CameraType::save(const QString& fileName, ErrorLog* log) const
{
  return logFailure(log, [&] {
    const std::unique_ptr<IO::OutStream> stream = createCameraFile(fileName);
    writeBlock(stream.get());
    stream->close();
  });
}

// ---------------------------------------------------------------- database

// The database is read afresh for every lookup: other programs may change it.
template <class Match>
bool CameraType::findCamera(Match match, CameraType* camera)
{
  std::vector<CameraType> cameras;
  loadCameras(&cameras);
  const auto found = std::find_if(cameras.begin(), cameras.end(), match);
  if (found == cameras.end())
    return false;
  *camera = *found;
  return true;
}

void CameraType::loadCameras(std::vector<CameraType>* cameras, ErrorLog* log)
{
  cameras->clear();
  for (const Cfg::FileEntry& entry : cameraFile().getLoadFiles())
  {
    logFailure(log, [&] {
      const std::unique_ptr<IO::InStream> stream = openCameraFile(entry.fileName);
      stream->openBlock();
      std::uint32_t count = 0;
      stream->readUInt(&count);
      stream->closeBlock();
      // Each camera is a block of its own, so a count larger than the file
      // ends at the first missing block; nothing is reserved ahead.
      for (std::uint32_t i = 0; i < count; ++i)
      {
        CameraType camera;
        camera.readBlock(stream.get());
        camera.setConfigLevel(entry.level);
        cameras->push_back(camera);
      }
    });
  }
}

bool CameraType::saveCameras(const std::vector<CameraType>& cameras, ErrorLog* log)
{
  const auto isUsers = [](const CameraType& camera) { return camera.getConfigLevel() == Cfg::USER_LEVEL; };
  const auto count = static_cast<std::uint32_t>(std::count_if(cameras.begin(), cameras.end(), isUsers));
  return logFailure(log, [&] {
    const std::unique_ptr<IO::OutStream> stream = createCameraFile(cameraFile().getSaveFileName());
    stream->beginBlock(sizeof count, COUNT_BLOCK_VERSION);
    stream->writeUInt(count);
    stream->endBlock();
    for (const CameraType& camera : cameras)
      if (isUsers(camera))
        camera.writeBlock(stream.get());
    // Only a complete file replaces the previous one.
    stream->close();
  });
}

bool CameraType::getCameraByName(const QString& name, CameraType* camera)
{
  return findCamera([&](const CameraType& candidate) { return candidate.getName() == name; }, camera);
}

bool CameraType::getCameraByFGType(FG::CameraTypes_t type, CameraType* camera)
{
  if (type == FG::CAMERA_UNKNOWN)
    return false;
  return findCamera(
      [&](const CameraType& candidate) {
        return candidate.isFGrabberCamera() && candidate.getFGrabberCameraType() == type;
      },
      camera);
}

// ---------------------------------------------------------------- models and parameter texts

QString CameraType::getCameraTypeNames(FG::CameraTypes_t type)
{
  return QString::fromLatin1(namesOf(type).displayName);
}

QString CameraType::getTranslatedTypeName(FG::CameraTypes_t type)
{
  return translate("Camera_Types", namesOf(type).shortName);
}

QString CameraType::createParameterString(const QString& base, FG::CameraTypes_t type, const QString& name)
{
  if (base.isEmpty())
    emptyBase("Kyb::CameraType::createParameterString");
  return Parse::createString(base + QStringLiteral("_type_name"), QString::fromLatin1(namesOf(type).shortName)) +
         Parse::createString(base + QStringLiteral("_name"), name);
}

QString CameraType::createParameterString(const QString& base) const
{
  return createParameterString(base, m_fgType, getName());
}

void CameraType::parseParameterString(QString& text, const QString& base)
{
  if (base.isEmpty())
    emptyBase("Kyb::CameraType::parseParameterString");
  const QString typeName = Parse::getString(text, base + QStringLiteral("_type_name"));
  const QString name = Parse::getString(text, base + QStringLiteral("_name"));
  const auto model = std::find_if(std::begin(MODELS), std::end(MODELS),
                                  [&](const ModelNames& names) { return typeName == QLatin1String(names.shortName); });
  if (model == std::end(MODELS))
    throw ParamError(QStringLiteral("Camera type name '%1' does not exist.").arg(typeName), -1);
  const auto type = FG::CameraTypes_t(model - std::begin(MODELS));
  if (type != FG::CAMERA_UNKNOWN)
  {
    if (!getCameraByFGType(type, this))
      throw ParamError(QStringLiteral("Cannot find a camera of type '%1' in your camera database.").arg(typeName), -1);
  }
  else if (!getCameraByName(name, this))
    throw ParamError(QStringLiteral("Cannot find a camera with name '%1' in your camera database.").arg(name), -1);
}

void CameraType::InitLibrary()
{
  installTranslator("KybCamera");
  new Camera::CameraFile; // owned by the configuration registry
}

// ---------------------------------------------------------------- text form

std::ostream& operator<<(std::ostream& out, const CameraType& camera)
{
  out << TEXT_VERSION << ' ' << toToken(camera.getName()) << ' ' << camera.getWidth() << ' ' << camera.getHeight()
      << ' ' << camera.getHPXOffset() << ' ' << camera.getHPYOffset() << ' ' << camera.getPixelSize() << ' '
      << camera.getBinarisationOffset() << ' ' << int(camera.isFGrabberCamera()) << ' ' << int(camera.getTrigger())
      << ' ' << toToken(camera.getFGrabberFile()) << ' ' << int(camera.getFGrabberCameraType()) << ' '
      << levelCode(camera.getConfigLevel()) << ' ' << int(camera.areRowsChangeable()) << ' '
      << int(camera.isBinning2x2setable()) << ' ' << int(camera.isBinning4x4setable());
  return out;
}

std::istream& operator>>(std::istream& in, CameraType& camera)
{
  unsigned int version = 0;
  if (!(in >> version) || version < 1 || version > TEXT_VERSION)
    return in;
  std::string name, fgFile;
  std::uint32_t width = 0, height = 0;
  std::int32_t hpx = 0, hpy = 0, binarisationOffset = 5, trigger = 0, model = 0, code = 0;
  double pixelSize = 0.0;
  bool fgCamera = false, rowsChangeable = false, binning2x2 = false, binning4x4 = false;
  in >> name >> width >> height >> hpx >> hpy >> pixelSize;
  if (version >= 2)
    in >> binarisationOffset;
  in >> fgCamera >> trigger >> fgFile >> model >> code;
  if (version >= 3)
    in >> rowsChangeable;
  if (version >= 5)
    in >> binning2x2 >> binning4x4;
  // The end of the stream right after the last field is no failure.
  if (in.fail())
    return in;
  const bool utf8 = version >= 4;
  camera.setName(fromToken(name, utf8));
  camera.setWidth(width);
  camera.setHeight(height);
  camera.setHPXOffset(hpx);
  camera.setHPYOffset(hpy);
  camera.setPixelSize(pixelSize);
  camera.setBinarisationOffset(binarisationOffset);
  camera.setFGrabberCamera(fgCamera);
  camera.setTrigger(CameraType::Trigger_t(trigger));
  camera.setFGrabberFile(fromToken(fgFile, utf8));
  camera.setFGrabberCameraType(FG::CameraTypes_t(model));
  camera.setConfigLevel(levelOfCode(code));
  camera.setRowsChangeable(rowsChangeable);
  camera.setBinning2x2setable(binning2x2);
  camera.setBinning4x4setable(binning4x4);
  return in;
}

} // namespace Kyb
