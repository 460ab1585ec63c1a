#include "KybGrabber.h"
#include "fg_server_functions.h"

#include "fg_record.h"

#include "image.h"
#include "kyb_error.h"
#include "kyb_translator.h"

#include <algorithm>

namespace Kyb
{
namespace
{
constexpr std::size_t MAX_SETUP_CAMERAS = 192;
constexpr std::size_t MAX_FETCH_CAMERAS = 48;
constexpr std::size_t MAX_DIRECTORIES = 48;
constexpr std::size_t MAX_SEQUENCE_SHUTTERS = 20;
constexpr std::size_t TEXT_SLOT = 2048;

void putCameras(FG::Record* record, std::size_t at, const std::vector<Grabber::Camera>& cameras)
{
  for (const Grabber::Camera& camera : cameras)
  {
    record->put<std::uint32_t>(at, camera.board);
    record->put<std::uint32_t>(at + 4, camera.camera);
    at += 8;
  }
}

void putDirectories(FG::Record* record, std::size_t at, const std::vector<QString>& directories)
{
  for (const QString& directory : directories)
  {
    record->putText(at, directory.toUtf8(), TEXT_SLOT);
    at += TEXT_SLOT;
  }
}

// Too many directories is the caller's data, not a programming error.
bool directoriesFit(const std::vector<QString>& directories, ErrorLog* log)
{
  if (directories.size() <= MAX_DIRECTORIES)
    return true;
  *log << translate("FG_err", "too much directories") << END_LOG;
  return false;
}

// The fetch request: one start buffer per camera, the counts and the flag.
FG::Record fetchRequest(unsigned int cameras, unsigned int imagesPerCamera, unsigned int firstBuffer, bool flag)
{
  FG::Record request(204);
  for (unsigned int k = 0; k < cameras; ++k)
    request.put<std::uint32_t>(4 * k, firstBuffer + k * imagesPerCamera);
  request.put<std::uint32_t>(192, cameras);
  request.put<std::uint32_t>(196, imagesPerCamera);
  request.put<std::uint8_t>(200, flag ? 1 : 0);
  return request;
}

void deleteImages(std::vector<Image*>* images)
{
  for (Image* image : *images)
    delete image;
  images->clear();
}
} // namespace

void Grabber::freeBuffers(unsigned int first, unsigned int count, ErrorLog* log)
{
  for (unsigned int i = 0; i < count; ++i)
    freeBuffer(first + i, log);
}

bool Grabber::allocateCameraBuffers(unsigned int count, ErrorLog* log)
{
  for (unsigned int i = 0; i < count; ++i)
  {
    if (!allocateBuffer(m_minSnapImageBuffer + i, m_imageWidth, m_imageHeight, m_bitsPerPixel, cameraBufferType(), log))
    {
      freeBuffers(m_minSnapImageBuffer, i, log);
      return false;
    }
  }
  return true;
}

bool Grabber::multiSnapImages(const std::vector<Camera>& cameras, bool firstFlag, const std::vector<QString>& names,
                              std::vector<Image*>* images, ErrorLog* log, bool secondFlag)
{
  images->clear();
  for (const Camera& camera : cameras)
    checkBoard(camera.board);
  const unsigned int first = m_minSnapImageBuffer;
  const unsigned int count = unsigned(cameras.size());
  if (!allocateCameraBuffers(count, log))
    return false;
  if (!multiSnapBuffers(first, cameras, firstFlag, log, secondFlag))
  {
    freeBuffers(first, count, log);
    return false;
  }
  for (unsigned int j = 0; j < count; ++j)
  {
    Image* image = getImage(first + j, names.at(j), log);
    const bool freed = image && freeBuffer(first + j, log);
    if (image)
      images->push_back(image);
    if (!freed)
    {
      freeBuffers(first + j + (image ? 1 : 0), count - j - (image ? 1 : 0), log);
      deleteImages(images);
      return false;
    }
  }
  return true;
}

bool Grabber::setupSnapImagesExtTrigger(const std::vector<Camera>& cameras, unsigned int imagesPerCamera, bool flag,
                                        FG::TriggerMode_t mode, const std::vector<QString>& directories, ErrorLog* log)
{
  if (!directoriesFit(directories, log))
    return false;
  for (const Camera& camera : cameras)
    checkBoard(camera.board);
  if (cameras.size() > MAX_SETUP_CAMERAS)
    throw ProgError("Kyb::Grabber::setupSnapImagesExtTrigger", "fg_snap", __LINE__, "Too much cameras for trigger");
  FG::Record request(99860);
  putCameras(&request, 0, cameras);
  request.put<std::uint32_t>(1536, std::uint32_t(cameras.size()));
  request.put<std::uint32_t>(1540, imagesPerCamera);
  putDirectories(&request, 1544, directories);
  request.put<std::uint32_t>(99848, std::uint32_t(directories.size()));
  request.put<std::uint8_t>(99852, flag ? 1 : 0);
  request.put<std::int32_t>(99856, mode);
  return callServer(FG::Function::SETUP_TRIGGER, request.bytes(), {}, log);
}

bool Grabber::getNumActualImagesExtTrigger(std::vector<unsigned int>* counts, ErrorLog* log)
{
  FG::Record result(FG::COUNTS_RECORD_SIZE);
  if (!callServer(FG::Function::GET_TRIGGER_COUNTS, {}, result.bytes(), log))
    return false;
  *counts = FG::validCounts(result);
  return true;
}

bool Grabber::fetchSnapBuffersExtTrigger(unsigned int cameras, unsigned int imagesPerCamera, unsigned int firstBuffer,
                                         unsigned int* fetched, ErrorLog* log, bool flag)
{
  if (cameras > MAX_FETCH_CAMERAS)
    throw ProgError("Kyb::Grabber::fetchSnapBuffersExtTrigger", "fg_snap", __LINE__, "Too much cameras for fetch");
  FG::Record result(4);
  if (!callServer(FG::Function::FETCH_TRIGGER_BUFFERS,
                  fetchRequest(cameras, imagesPerCamera, firstBuffer, flag).bytes(), result.bytes(), log))
    return false;
  *fetched = result.get<std::uint32_t>(0);
  return true;
}

bool Grabber::fetchIntoImages(int function, unsigned int cameras, unsigned int imagesPerCamera,
                              std::vector<std::vector<Image*>>* images, ErrorLog* log, bool flag)
{
  if (cameras > MAX_FETCH_CAMERAS)
    throw ProgError("Kyb::Grabber::fetchSnapImagesExtTrigger", "fg_snap", __LINE__, "Too much cameras for fetch");
  const unsigned int first = m_minSnapImageBuffer;
  const unsigned int total = cameras * imagesPerCamera;
  if (!allocateCameraBuffers(total, log))
    return false;
  FG::Record result(4);
  if (!callServer(function, fetchRequest(cameras, imagesPerCamera, first, flag).bytes(), result.bytes(), log))
  {
    freeBuffers(first, total, log);
    return false;
  }
  // Camera k's images lie from first + k * imagesPerCamera on, however many the
  // server reports; every buffer of the fetch is freed.
  const unsigned int fetched = std::min(result.get<std::uint32_t>(0), imagesPerCamera);
  images->clear();
  bool freed = true;
  for (unsigned int k = 0; k < cameras; ++k)
  {
    std::vector<Image*> cameraImages;
    for (unsigned int i = 0; i < imagesPerCamera; ++i)
    {
      const unsigned int buffer = first + k * imagesPerCamera + i;
      if (i < fetched)
        cameraImages.push_back(getImage(buffer, QStringLiteral("image"), log));
      freed = freeBuffer(buffer, log) && freed;
    }
    images->push_back(cameraImages);
  }
  return freed;
}

bool Grabber::fetchSnapImagesExtTrigger(unsigned int cameras, unsigned int imagesPerCamera,
                                        std::vector<std::vector<Image*>>* images, ErrorLog* log, bool flag)
{
  return fetchIntoImages(FG::Function::FETCH_TRIGGER_BUFFERS, cameras, imagesPerCamera, images, log, flag);
}

bool Grabber::fetchSnapImagesExtTrigger(unsigned int* number, ErrorLog* log)
{
  FG::Record result(4);
  if (!callServer(FG::Function::FETCH_TRIGGER_COUNT, {}, result.bytes(), log))
    return false;
  *number = result.get<std::uint32_t>(0);
  return true;
}

bool Grabber::setSaveOffset(unsigned int offset, ErrorLog* log)
{
  FG::Record request(4);
  request.put<std::uint32_t>(0, offset);
  if (!callServer(FG::Function::SET_SAVE_OFFSET, request.bytes(), {}, log))
    return false;
  m_saveOffset = offset;
  return true;
}

bool Grabber::startSequenceMode(const std::vector<Camera>& cameras, const std::vector<Time>& shutters,
                                const std::vector<unsigned int>& repeats, ErrorLog* log)
{
  if (shutters.size() != repeats.size())
    throw ProgError("Kyb::Grabber::startSequenceMode", "fg_snap", __LINE__,
                    "Different sizes for shutter_list and repeats");
  for (const Camera& camera : cameras)
    checkBoard(camera.board);
  if (cameras.size() > MAX_SETUP_CAMERAS || shutters.size() > MAX_SEQUENCE_SHUTTERS)
    throw ProgError("Kyb::Grabber::startSequenceMode", "fg_snap", __LINE__, "Too much for sequence");
  FG::Record request(1784);
  putCameras(&request, 0, cameras);
  request.put<std::uint32_t>(1536, std::uint32_t(cameras.size()));
  for (std::size_t i = 0; i < shutters.size(); ++i)
  {
    request.put<std::uint32_t>(1540 + 8 * i, shutters[i].getSec());
    request.put<std::uint32_t>(1544 + 8 * i, shutters[i].getUSec());
    request.put<std::uint32_t>(1700 + 4 * i, repeats[i]);
  }
  request.put<std::uint32_t>(1780, std::uint32_t(shutters.size()));
  return callServer(FG::Function::START_SEQUENCE, request.bytes(), {}, log);
}

bool Grabber::stopSequenceMode(ErrorLog* log)
{
  FG::requireInitialized(*this, "Kyb::Grabber::stopSequenceMode", "fg_snap");
  return callServer(FG::Function::STOP_SEQUENCE, {}, {}, log);
}

bool Grabber::allocateSequenceBuffer(unsigned int images, ErrorLog* log)
{
  if (!isSequenceModePossible())
    throw ProgError("Kyb::Grabber::allocateSequenceBuffer", "fg_snap", __LINE__, "Sequence mode not possible");
  FG::Record request(4);
  request.put<std::uint32_t>(0, images);
  return callServer(FG::Function::ALLOCATE_SEQUENCE_BUFFER, request.bytes(), {}, log);
}

bool Grabber::allocateSequenceBufferImageList(unsigned int buffer, ErrorLog* log)
{
  FG::requireInitialized(*this, "Kyb::Grabber::allocateSequenceBufferImageList", "fg_snap");
  FG::Record request(24);
  request.put<std::uint32_t>(0, buffer);
  request.put<std::uint32_t>(12, 8);
  request.put<std::uint8_t>(20, 1);
  return callServer(FG::Function::ALLOCATE_BUFFER, request.bytes(), {}, log);
}

bool Grabber::releaseSequenceModeImages(ErrorLog* log)
{
  if (!isSequenceModePossible())
    throw ProgError("Kyb::Grabber::releaseSequenceModeImages", "fg_snap", __LINE__, "Sequence mode not possible");
  return callServer(FG::Function::RELEASE_SEQUENCE_IMAGES, {}, {}, log);
}

bool Grabber::getNumImagesSequenceMode(std::vector<unsigned int>* counts, bool* error, ErrorLog* log)
{
  FG::Record result(FG::COUNTS_RECORD_SIZE + 4);
  if (!callServer(FG::Function::GET_SEQUENCE_COUNTS, {}, result.bytes(), log))
    return false;
  *counts = FG::validCounts(result);
  const std::int32_t code = result.get<std::int32_t>(FG::COUNTS_RECORD_SIZE);
  *error = code != 0;
  if (*error)
    translateResultCode(code, log, true);
  return !*error;
}

bool Grabber::fetchSequenceModeImages(const std::vector<QString>& directories, unsigned int* number, ErrorLog* log)
{
  if (!directoriesFit(directories, log))
    return false;
  FG::Record request(98308);
  putDirectories(&request, 0, directories);
  request.put<std::uint32_t>(98304, std::uint32_t(directories.size()));
  FG::Record result(4);
  if (!callServer(FG::Function::FETCH_SEQUENCE_DIRECTORIES, request.bytes(), result.bytes(), log))
    return false;
  *number = result.get<std::uint32_t>(0);
  return true;
}

bool Grabber::fetchSequenceModeImages(unsigned int cameras, unsigned int imagesPerCamera,
                                      std::vector<std::vector<Image*>>* images, ErrorLog* log, bool flag)
{
  return fetchIntoImages(FG::Function::FETCH_SEQUENCE_BUFFERS, cameras, imagesPerCamera, images, log, flag);
}

} // namespace Kyb
