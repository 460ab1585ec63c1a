#include "image_jpeg.h"

#include "KybMutex.h"
#include "kyb_struct_vector.h"

#include <jerror.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

namespace Kyb::ImageNS
{
namespace
{
constexpr std::uint32_t WORK_SIZE = 65536;
constexpr std::int64_t MAX_DECODER_MEMORY = std::int64_t(1) << 30;

Kyb::Mutex s_destinationMutex("Kyb::ImageNS::JPEGOutputBuffer", "image_jpeg", __LINE__);
Kyb::Mutex s_sourceMutex("Kyb::ImageNS::JPEGInputBuffer", "image_jpeg", __LINE__);

void outputNothing(j_common_ptr) {}

[[noreturn]] void jumpBack(j_common_ptr info)
{
  std::longjmp(reinterpret_cast<JpegSilentError*>(info->err)->jump, 1);
}

void installSilentError(JpegSilentError& error)
{
  jpeg_std_error(&error.manager);
  error.manager.error_exit = jumpBack;
  error.manager.output_message = outputNothing;
}

// Runs libjpeg calls; a fatal error inside them jumps back here and the call
// answers false. The frames that the jump skips are libjpeg's, the managers'
// callbacks and the closure's, none of which holds an object with a destructor.
template <class Call>
bool guarded(JpegSilentError& error, Call call)
{
  if (setjmp(error.jump))
    return false;
  call();
  return true;
}
} // namespace

// ---------------------------------------------------------------------------

JpegDecoder::JpegDecoder() : m_error{}, m_info{}
{
  installSilentError(m_error);
  m_info.err = &m_error.manager;
  m_created = guarded(m_error, [this] { jpeg_create_decompress(&m_info); });
  // Progressive streams keep every coefficient of the image; a forged size
  // must end in an error, not in gigabytes of them.
  if (m_created)
    m_info.mem->max_memory_to_use = MAX_DECODER_MEMORY;
}

JpegDecoder::~JpegDecoder()
{
  jpeg_destroy_decompress(&m_info);
}

bool JpegDecoder::setSource(FILE* file)
{
  return m_created && guarded(m_error, [&] { jpeg_stdio_src(&m_info, file); });
}

bool JpegDecoder::setSource(JPEGInputBuffer& buffer)
{
  m_info.src = buffer.manager();
  return m_created;
}

bool JpegDecoder::readHeader()
{
  int result = JPEG_SUSPENDED;
  return m_info.src && guarded(m_error, [&] { result = jpeg_read_header(&m_info, TRUE); }) && result == JPEG_HEADER_OK;
}

bool JpegDecoder::setOutput(J_COLOR_SPACE space)
{
  return guarded(m_error, [&] {
    m_info.out_color_space = space;
    m_info.quantize_colors = FALSE;
    jpeg_calc_output_dimensions(&m_info);
  });
}

bool JpegDecoder::start()
{
  boolean started = FALSE;
  return guarded(m_error, [&] { started = jpeg_start_decompress(&m_info); }) && started;
}

bool JpegDecoder::readScanline(unsigned char* row)
{
  JSAMPROW rows[1] = {row};
  JDIMENSION count = 0;
  return guarded(m_error, [&] { count = jpeg_read_scanlines(&m_info, rows, 1); }) && count == 1;
}

bool JpegDecoder::finish()
{
  boolean finished = FALSE;
  return guarded(m_error, [&] { finished = jpeg_finish_decompress(&m_info); }) && finished;
}

// ---------------------------------------------------------------------------

JpegEncoder::JpegEncoder() : m_error{}, m_info{}
{
  installSilentError(m_error);
  m_info.err = &m_error.manager;
  m_created = guarded(m_error, [this] { jpeg_create_compress(&m_info); });
}

JpegEncoder::~JpegEncoder()
{
  jpeg_destroy_compress(&m_info);
}

bool JpegEncoder::setDestination(FILE* file)
{
  return m_created && guarded(m_error, [&] { jpeg_stdio_dest(&m_info, file); });
}

bool JpegEncoder::setDestination(JPEGOutputBuffer& buffer)
{
  m_info.dest = buffer.manager();
  return m_created;
}

bool JpegEncoder::start(std::uint32_t width, std::uint32_t height, int components, int quality)
{
  const bool grey = components == 1;
  return m_info.dest && guarded(m_error, [&] {
           m_info.image_width = width;
           m_info.image_height = height;
           m_info.input_components = grey ? 1 : 4;
           m_info.in_color_space = grey ? JCS_GRAYSCALE : JCS_EXT_RGBX;
           jpeg_set_defaults(&m_info);
           jpeg_set_colorspace(&m_info, grey ? JCS_GRAYSCALE : JCS_YCbCr);
           jpeg_set_quality(&m_info, quality, TRUE);
           jpeg_start_compress(&m_info, TRUE);
         });
}

bool JpegEncoder::writeScanline(const unsigned char* row)
{
  JSAMPROW rows[1] = {const_cast<unsigned char*>(row)};
  JDIMENSION count = 0;
  return guarded(m_error, [&] { count = jpeg_write_scanlines(&m_info, rows, 1); }) && count == 1;
}

bool JpegEncoder::finish()
{
  return guarded(m_error, [&] { jpeg_finish_compress(&m_info); });
}

// ---------------------------------------------------------------------------

JPEGOutputBuffer::JPEGOutputBuffer(StructVector<unsigned char>* vector)
    : m_destination{},
      m_vector(vector),
      m_work(new JOCTET[WORK_SIZE])
{
  s_destinationMutex.lock();
  m_destination.owner = this;
  m_destination.manager.init_destination = initDestination;
  m_destination.manager.empty_output_buffer = emptyOutputBuffer;
  m_destination.manager.term_destination = termDestination;
  m_vector->resize(0);
  resetWork();
}

JPEGOutputBuffer::~JPEGOutputBuffer()
{
  m_work.reset();
  s_destinationMutex.unlock("Kyb::ImageNS::JPEGOutputBuffer::~JPEGOutputBuffer", "image_jpeg", __LINE__);
}

void JPEGOutputBuffer::writeBytes(const void* bytes, std::uint32_t count)
{
  const std::uint32_t used = m_vector->size();
  if (count > std::numeric_limits<std::uint32_t>::max() - used)
    throw std::bad_alloc();
  m_vector->resize(used + count);
  if (count)
    std::memcpy(m_vector->data() + used, bytes, count);
}

void JPEGOutputBuffer::initDestination(j_compress_ptr) {}

boolean JPEGOutputBuffer::emptyOutputBuffer(j_compress_ptr info)
{
  JPEGOutputBuffer* self = reinterpret_cast<Destination*>(info->dest)->owner;
  self->flushWork(info, WORK_SIZE);
  self->resetWork();
  return TRUE;
}

void JPEGOutputBuffer::termDestination(j_compress_ptr info)
{
  JPEGOutputBuffer* self = reinterpret_cast<Destination*>(info->dest)->owner;
  self->flushWork(info, WORK_SIZE - std::uint32_t(info->dest->free_in_buffer));
}

void JPEGOutputBuffer::flushWork(j_compress_ptr info, std::uint32_t count)
{
  bool appended = true;
  try
  {
    writeBytes(m_work.get(), count);
  }
  catch (const std::bad_alloc&)
  {
    appended = false;
  }
  // Outside the handler: the error exit jumps away and must leave no exception behind.
  if (!appended)
    ERREXIT1(info, JERR_OUT_OF_MEMORY, 0);
}

void JPEGOutputBuffer::resetWork()
{
  m_destination.manager.next_output_byte = m_work.get();
  m_destination.manager.free_in_buffer = WORK_SIZE;
}

// ---------------------------------------------------------------------------

JPEGInputBuffer::JPEGInputBuffer(const unsigned char* data, std::uint32_t length) : m_manager{}
{
  s_sourceMutex.lock();
  m_manager.next_input_byte = data;
  m_manager.bytes_in_buffer = length;
  m_manager.init_source = initSource;
  m_manager.fill_input_buffer = fillInputBuffer;
  m_manager.skip_input_data = skipInputData;
  m_manager.resync_to_restart = jpeg_resync_to_restart;
  m_manager.term_source = termSource;
}

JPEGInputBuffer::~JPEGInputBuffer()
{
  s_sourceMutex.unlock("Kyb::ImageNS::JPEGInputBuffer::~JPEGInputBuffer", "image_jpeg", __LINE__);
}

bool JPEGInputBuffer::readBytes(void* bytes, std::uint32_t count)
{
  if (count > m_manager.bytes_in_buffer)
    return false;
  if (count)
    std::memcpy(bytes, m_manager.next_input_byte, count);
  m_manager.next_input_byte += count;
  m_manager.bytes_in_buffer -= count;
  return true;
}

void JPEGInputBuffer::initSource(j_decompress_ptr) {}

boolean JPEGInputBuffer::fillInputBuffer(j_decompress_ptr)
{
  return FALSE;
}

void JPEGInputBuffer::skipInputData(j_decompress_ptr info, long count)
{
  if (count <= 0)
    return;
  jpeg_source_mgr* source = info->src;
  const std::size_t skipped = std::min<std::size_t>(std::size_t(count), source->bytes_in_buffer);
  source->next_input_byte += skipped;
  source->bytes_in_buffer -= skipped;
}

void JPEGInputBuffer::termSource(j_decompress_ptr) {}

} // namespace Kyb::ImageNS
