#include "fig_point_mask.h"

#include "fig_block_tools.h"
#include "fig_stream_support.h"
#include "io_istream.h"
#include "io_ostream.h"

namespace Kyb::Fig2
{
void PointMask::save(IO::OutStream* stream) const
{
  stream->beginBlock(IO::Stream::blockSize(4 + std::uint64_t(IO::Stream::sizeOf(m_description))), 1);
  stream->writeInt(m_mask);
  stream->writeString(m_description);
  stream->endBlock();
}

void PointMask::load(IO::InStream* stream)
{
  try
  {
    openBlockUpTo(*stream, 1);
    stream->readInt(&m_mask);
    stream->readString(&m_description);
    stream->closeBlock();
  }
  catch (const Exception& e)
  {
    throw IO::StreamException(translate("Figure_ImageData_err", "cannot load point bitmas: %1").arg(e.getText()));
  }
}

} // namespace Kyb::Fig2
