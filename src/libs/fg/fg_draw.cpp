#include "KybGrabber.h"
#include "fg_server_functions.h"

#include "fg_record.h"

#include "ext_shared_memory.h"
#include "kyb_error.h"

#include <iostream>

namespace Kyb
{
namespace
{
constexpr std::size_t MAX_LIVE_CAMERAS = 48;
constexpr std::size_t LUT_ENTRIES = 256;
constexpr std::size_t ZOOM_SIZE = 56;
constexpr std::size_t SHARED_MEMORY_REFERENCE_SIZE = 2056;
constexpr std::size_t KEY_SLOT = 2048;

bool isSet(const std::map<unsigned int, bool>& table, unsigned int board)
{
  const auto found = table.find(board);
  return found != table.end() && found->second;
}

void putZoom(FG::Record* record, std::size_t at, const BaVec2d<double>& source1, const BaVec2d<double>& source2,
             const BaVec2d<unsigned int>& offset, const BaVec2d<unsigned int>& size, unsigned int lineLength,
             unsigned int board)
{
  record->put(at, source1.x);
  record->put(at + 8, source1.y);
  record->put(at + 16, source2.x);
  record->put(at + 24, source2.y);
  record->put<std::uint32_t>(at + 32, offset.x);
  record->put<std::uint32_t>(at + 36, offset.y);
  record->put<std::uint32_t>(at + 40, size.x);
  record->put<std::uint32_t>(at + 44, size.y);
  record->put<std::uint32_t>(at + 48, lineLength);
  record->put<std::uint32_t>(at + 52, board);
}

void putSharedMemory(FG::Record* record, const ExtModule::SharedMemory& memory, unsigned int board)
{
  record->put<std::uint32_t>(0, board);
  record->put<std::uint32_t>(4, memory.getSize());
  record->putText(8, QByteArray::fromStdString(memory.getKey()), KEY_SLOT);
}

FG::Record boardRecord(unsigned int board)
{
  FG::Record record(4);
  record.put<std::uint32_t>(0, board);
  return record;
}
} // namespace

void Grabber::checkBoard(unsigned int board) const
{
  FG::requireInitialized(*this, "Kyb::Grabber::checkBoard", "fg_draw");
  for (const Camera& camera : m_cameras)
    if (camera.board == board)
      return;
  throw ProgError("Kyb::Grabber::checkBoard", "fg_draw", __LINE__, "Board is not initialized");
}

void Grabber::checkBoardForDrawing(unsigned int board) const
{
  if (!isSet(m_zoomSet, board))
  {
    std::cerr << "Board: " << board << std::endl;
    throw ProgError("Kyb::Grabber::checkBoardForDrawing", "fg_draw", __LINE__, "No zoom for board set!");
  }
  if (!isSet(m_drawSharedMemorySet, board))
  {
    std::cerr << "Board: " << board << std::endl;
    throw ProgError("Kyb::Grabber::checkBoardForDrawing", "fg_draw", __LINE__,
                    "No drawing shared memory for board set!");
  }
  if (!m_lutTablesSet)
    throw ProgError("Kyb::Grabber::checkBoardForDrawing", "fg_draw", __LINE__, "No lut table was set!");
}

bool Grabber::setLutTables(unsigned int board, const unsigned int* table1, const unsigned int* table2,
                           const unsigned int* table3, const unsigned int* table4, ErrorLog* log, bool flag)
{
  FG::requireInitialized(*this, "Kyb::Grabber::setLutTables", "fg_draw");
  FG::Record request(4104);
  request.put<std::uint32_t>(0, board);
  std::size_t at = 4;
  for (const unsigned int* table : {table1, table2, table3, table4})
    for (std::size_t i = 0; i < LUT_ENTRIES; ++i, at += 4)
      request.put<std::uint32_t>(at, table[i]);
  request.put<std::uint8_t>(at, flag ? 1 : 0);
  if (!callServer(FG::Function::SET_LUT_TABLES, request.bytes(), {}, log))
    return false;
  m_lutTablesSet = true;
  return true;
}

bool Grabber::setZoom(const BaVec2d<double>& source1, const BaVec2d<double>& source2,
                      const BaVec2d<unsigned int>& offset, const BaVec2d<unsigned int>& size, unsigned int lineLength,
                      unsigned int board, ErrorLog* log)
{
  checkBoard(board);
  FG::Record request(ZOOM_SIZE);
  putZoom(&request, 0, source1, source2, offset, size, lineLength, board);
  if (!callServer(FG::Function::SET_ZOOM, request.bytes(), {}, log))
    return false;
  m_zoomSet[board] = true;
  return true;
}

bool Grabber::setDrawSharedMemory(const ExtModule::SharedMemory& memory, unsigned int board, ErrorLog* log)
{
  checkBoard(board);
  FG::Record request(SHARED_MEMORY_REFERENCE_SIZE);
  putSharedMemory(&request, memory, board);
  if (!callServer(FG::Function::SET_DRAW_SHARED_MEMORY, request.bytes(), {}, log))
    return false;
  m_drawSharedMemorySet[board] = true;
  return true;
}

bool Grabber::deleteDrawSharedMemory(unsigned int board, ErrorLog* log)
{
  checkBoard(board);
  if (!callServer(FG::Function::DELETE_DRAW_SHARED_MEMORY, boardRecord(board).bytes(), {}, log))
    return false;
  m_drawSharedMemorySet[board] = false;
  return true;
}

bool Grabber::drawOnlineImage(unsigned int board, ErrorLog* log)
{
  checkBoard(board);
  checkBoardForDrawing(board);
  return callServer(FG::Function::DRAW_ONLINE_IMAGE, boardRecord(board).bytes(), {}, log);
}

bool Grabber::getLiveVideo(const ExtModule::SharedMemory& memory, const BaVec2d<double>& source1,
                           const BaVec2d<double>& source2, const BaVec2d<unsigned int>& size, unsigned int board,
                           ErrorLog* log)
{
  checkBoard(board);
  FG::Record request(SHARED_MEMORY_REFERENCE_SIZE + ZOOM_SIZE);
  putSharedMemory(&request, memory, board);
  putZoom(&request, SHARED_MEMORY_REFERENCE_SIZE, source1, source2, {0, 0}, size, size.x, board);
  return callServer(FG::Function::GET_LIVE_VIDEO, request.bytes(), {}, log);
}

bool Grabber::sendLiveVideoCameras(int function, const std::vector<Camera>& cameras, const char* operation,
                                   const char* sameBoardText, const char* tooManyText, ErrorLog* log)
{
  FG::requireInitialized(*this, operation, "fg_snap");
  for (std::size_t i = 0; i < cameras.size(); ++i)
    for (std::size_t j = i + 1; j < cameras.size(); ++j)
      if (cameras[i].board == cameras[j].board)
        throw ProgError(operation, "fg_snap", __LINE__, sameBoardText);
  if (cameras.size() > MAX_LIVE_CAMERAS)
    throw ProgError(operation, "fg_snap", __LINE__, tooManyText);
  for (const Camera& camera : cameras)
    checkBoardForDrawing(camera.board);
  FG::Record request(388);
  for (std::size_t i = 0; i < cameras.size(); ++i)
  {
    request.put<std::uint32_t>(8 * i, cameras[i].board);
    request.put<std::uint32_t>(8 * i + 4, cameras[i].camera);
  }
  request.put<std::uint32_t>(384, std::uint32_t(cameras.size()));
  return callServer(function, request.bytes(), {}, log);
}

bool Grabber::startLiveVideo(const std::vector<Camera>& cameras, ErrorLog* log)
{
  if (!sendLiveVideoCameras(FG::Function::START_LIVE_VIDEO, cameras, "Kyb::Grabber::startLiveVideo",
                            "Grab is impossible for two identical boards", "Too much for grab", log))
    return false;
  m_liveVideoRunning = true;
  return true;
}

bool Grabber::clearLiveVideos(const std::vector<Camera>& cameras, ErrorLog* log)
{
  return sendLiveVideoCameras(FG::Function::CLEAR_LIVE_VIDEO, cameras, "Kyb::Grabber::clearLiveVideos",
                              "Clear live video is impossible for two identical boards", "Too much for clear", log);
}

bool Grabber::stopLiveVideo(ErrorLog* log)
{
  FG::requireInitialized(*this, "Kyb::Grabber::stopLiveVideo", "fg_snap");
  m_liveVideoRunning = false;
  FG::Record ignored(4);
  return callServer(FG::Function::STOP_LIVE_VIDEO, {}, ignored.bytes(), log);
}

bool Grabber::getNumImagesLiveVideo(std::vector<unsigned int>* counts, ErrorLog* log)
{
  FG::Record result(FG::COUNTS_RECORD_SIZE);
  if (!callServer(FG::Function::GET_LIVE_COUNTS, {}, result.bytes(), log))
    return false;
  *counts = FG::validCounts(result);
  return true;
}

bool Grabber::resetNumImagesLiveVideo(ErrorLog* log)
{
  return callServer(FG::Function::RESET_LIVE_COUNTS, {}, {}, log);
}

} // namespace Kyb
