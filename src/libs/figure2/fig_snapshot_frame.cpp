#include "fig_snapshot_frame.h"

#include "fig_block_tools.h"
#include "fig_stream_support.h"

#include "io_istream.h"
#include "io_ostream.h"
#include "io_stream.h"
#include "kyb_error.h"
#include "kyb_parse_parameter.h"

namespace Kyb::Fig2
{
namespace
{
constexpr std::uint32_t BLOCK_VERSION = 4;
// The one block version that also held the image background.
constexpr std::uint32_t BACKGROUND_VERSION = 3;

const ElementRegistration s_snapshotFrameCreator(Element::SNAPSHOT_FRAME,
                                                 []() -> Element* { return new SnapshotFrame(); });
} // namespace

const char* const SnapshotFrame::PARAM_SNAPSHOT_SOURCE = "snapshot_source";

SnapshotFrame::SnapshotFrame() : ImageBase(SNAPSHOT_FRAME) {}

SnapshotFrame::SnapshotFrame(const SnapshotFrame& other) = default;

SnapshotFrame::SnapshotFrame(const Image& image) : ImageBase(image)
{
  setImageBackgroundColor(Kyb::Color(255, 255, 255));
  setUseImageBackgroundColor(false);
  setType(SNAPSHOT_FRAME);
}

SnapshotFrame::~SnapshotFrame() = default;

void SnapshotFrame::setSnapshotSourceId(const QString& id)
{
  m_snapshotSourceId = id;
  setToken(id);
}

unsigned int SnapshotFrame::getEstimatedObjectSize() const
{
  return ImageBase::getEstimatedObjectSize() + sizeof(m_snapshotSourceId) +
         static_cast<unsigned int>(m_snapshotSourceId.size()) * sizeof(QChar);
}

void SnapshotFrame::save(Kyb::IO::OutStream& stream, int arg1, int arg2) const
{
  ImageBase::save(stream, arg1, arg2);
  stream.beginBlock(Kyb::IO::Stream::blockSize(std::uint64_t(Kyb::IO::Stream::sizeOf(m_snapshotSourceId)) + 1),
                    BLOCK_VERSION);
  stream.writeBool(false);
  stream.writeString(m_snapshotSourceId);
  stream.endBlock();
}

void SnapshotFrame::load(Kyb::IO::InStream& stream, int arg1, int arg2)
{
  ImageBase::load(stream, arg1, arg2);
  stream.openBlock();
  const std::uint32_t version = stream.getBlockVersion();
  if (version > BLOCK_VERSION)
    throw Kyb::IO::StreamException(Kyb::translate("Fig_SnapshotFrame_err", "wrong block version"));
  bool reserved = false;
  stream.readBool(&reserved);
  QString id;
  if (version >= 2)
    stream.readString(&id);
  if (version == BACKGROUND_VERSION)
  {
    Kyb::Color background;
    bool useBackground = false;
    stream.readColor(&background);
    stream.readBool(&useBackground);
    setImageBackgroundColor(background);
    setUseImageBackgroundColor(useBackground);
  }
  stream.closeBlock();
  m_snapshotSourceId = id;
}

std::istream& SnapshotFrame::loadFromStream(std::istream&)
{
  Kyb::progError("Kyb::Fig2::SnapshotFrame::loadFromStream", "fig_snapshot_frame", __LINE__, "not implemented");
}

std::ostream& SnapshotFrame::saveToStream(std::ostream&) const
{
  Kyb::progError("Kyb::Fig2::SnapshotFrame::saveToStream", "fig_snapshot_frame", __LINE__, "not implemented");
}

QString SnapshotFrame::getParameterString() const
{
  return ImageBase::getParameterString() + Kyb::Parse::createString(PARAM_SNAPSHOT_SOURCE, m_snapshotSourceId);
}

void SnapshotFrame::createFromParameterString(QString& parameters)
{
  ImageBase::createFromParameterString(parameters);
  if (Kyb::Parse::parameterExists(parameters, PARAM_SNAPSHOT_SOURCE))
    setSnapshotSourceId(Kyb::Parse::getString(parameters, PARAM_SNAPSHOT_SOURCE));
}

} // namespace Kyb::Fig2
