#pragma once

#include "fg_global.h"

#include "BaVec2d.h"

#include <QString>
#include <array>
#include <cstdint>
#include <span>
#include <vector>

class QHostAddress;

namespace Kyb
{
class EllipseParameter;
class ErrorLog;
class Grabber;
class Image;
class Transformation;

namespace ABM
{
class Facet;
class Parameter;
} // namespace ABM

namespace Cal
{
class Sensor;
}

namespace FG
{
enum TriggerMode_t : std::int32_t;

// A marker as the tracker reports it; its fields are the tracker's.
struct NetTrackRetMarker
{
  static constexpr std::uint32_t SIZE = 168;
  std::array<char, SIZE> bytes{};
};

// Commands of the server's online tracker. Its result codes are 0x10000 to
// 0x1FFFF.
class KYBFGRABBER_EXPORT OnlineTrackerCommands
{
public:
  // Passed to the tracker unchanged.
  enum ImageSaveMode_t : std::int32_t
  {
  };
  enum TrackType_t : std::int32_t
  {
  };

  explicit OnlineTrackerCommands(Grabber* grabber) : m_grabber(grabber) {}

  // Appends the code's message and closes the log entry.
  void translateTrackerResultCode(std::int32_t code, ErrorLog* log) const;
  static QString getAllResultCodes();

  // Starts tracking with the one or two initialised cameras.
  bool start(TriggerMode_t mode, std::uint32_t value, ErrorLog* log) const;
  bool stop(ErrorLog* log) const;
  // The first and fourth outputs are flags of the tracker, the second a number.
  bool getStatus(bool* first, std::uint32_t* second, bool* third, bool* fourth, ErrorLog* log) const;
  bool getParameter(EllipseParameter* ellipse, ABM::Parameter* facet, std::uint32_t* first, std::uint32_t* second,
                    ErrorLog* log) const;
  bool addEllipse(std::int32_t id, const BaVec2d<double>& first, const BaVec2d<double>& second, ErrorLog* log) const;
  bool addFacet(std::int32_t id, const ABM::Facet& first, const ABM::Facet& second, ErrorLog* log) const;
  bool deleteMarkers(ErrorLog* log) const;
  bool setParamEllipse(const EllipseParameter& parameter, ErrorLog* log) const;
  bool setParamFacet(const ABM::Parameter& parameter, std::uint32_t first, std::uint32_t second, ErrorLog* log) const;
  // A save directory that does not fit the record is refused.
  bool setParamProtocol(ImageSaveMode_t mode, std::uint32_t value, const QString& saveDirectory, bool flag,
                        const QHostAddress& address, std::uint16_t port, ErrorLog* log) const;
  bool setParamWorld(const Cal::Sensor& sensor, const Transformation& transformation, double value, TrackType_t type,
                     ErrorLog* log) const;
  // One reference image per camera for the caller; the tracker gets the snap buffers.
  bool snapReferenceImages(TriggerMode_t mode, std::vector<Image*>* images, ErrorLog* log) const;
  // Keeps the markers received before a failure.
  bool getCurrentMarkers(std::vector<NetTrackRetMarker>* markers, ErrorLog* log) const;

private:
  bool send(std::int32_t function, std::span<const char> request, std::span<char> reply, ErrorLog* log) const;

  Grabber* m_grabber;
};

} // namespace FG
} // namespace Kyb
