#pragma once

// What every calibration class header needs: forward declarations, the result
// codes and the creation order of the members kept in ordered sets.
#include "cal_global.h"

#include "kyb_change_log.h"

#include <QString>
#include <cstdint>

namespace Kyb
{
class EllipseParameter;
class ErrorLog;
class IndexIdentifier;
namespace ADJ
{
class Equation;
}
class StageIdentifier;
class TokenInfo;
class Transformation;

namespace Cfg
{
class Template;
}

namespace IO
{
class InStream;
class OutStream;
} // namespace IO

namespace Cal
{
class Adapter;
class BundleAdjustment;
class Calibration;
class Camera;
class Image;
class ImagePoint;
class Information;
class ObservExtOr;
class ObservIntOr;
class Orientation;
class PointIdentification;
class ScaleBar;

KYBCALIBRATION_EXPORT void InitLibrary();
KYBCALIBRATION_EXPORT ChangeLog::Log getCalibrationTokenChangeLog();

namespace CalNS
{
// Members kept in ordered sets are ordered by the moment they were created, so
// that iteration, files and backup pairing do not depend on heap addresses.
KYBCALIBRATION_EXPORT std::uint64_t nextCreationSequence();

template <class T>
struct CreationOrder
{
  using is_transparent = void;
  bool operator()(const T* a, const T* b) const { return a->getCreationSequence() < b->getCreationSequence(); }
};

class CameraTokenInterface;
class ImageTokenInterface;
class ImagePointTokenInterface;
class ObjectPointsTokenInterface;
class ObservPointsTokenInterface;
class ScaleBarTokenInterface;

template <bool Const>
class BasicImageIterator;
template <bool Const>
class BasicImagePointIterator;
class CalFileReader;
} // namespace CalNS

// Result code of the calibration computations; 0 is success.
enum Error_t : std::int32_t
{
  ERROR_NONE = 0,
  ERROR_USER_ABORT = 1,
  ERROR_COMPUTATION_FAILED = 2,
  ERROR_TOO_FEW_OBSERVATIONS = 3,
  ERROR_INVALID_CONSTRAINTS = 4,
  ERROR_INVALID_ADAPTER = 5,
  ERROR_TOO_FEW_RAYS = 6,
  ERROR_EXCEPTION = 7,
  ERROR_NO_OBJECT_POINTS = 8,
  ERROR_NO_COMMON_POINTS = 9,
  ERROR_RESECTION_FAILED = 10,
  ERROR_NOT_A_FEATURE_POINT = 11,
  ERROR_TOO_FEW_MARK_RAYS = 12
};

// Kind of calibration object.
enum Object_t : std::uint32_t
{
  OBJ_PANEL = 0,
  OBJ_CROSS = 1,
  OBJ_PANEL2 = 2,
  OBJ_CROSS2 = 3,
  OBJ_UNKNOWN = 4
};
KYBCALIBRATION_EXPORT QString getTypeName(Object_t type);

} // namespace Cal
} // namespace Kyb
