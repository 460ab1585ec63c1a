#pragma once

#include "camera_global.h"

#include "kyb_cfg_template.h"

#include <QString>

#include <cstdint>
#include <iosfwd>
#include <vector>

namespace Kyb
{
class ErrorLog;

namespace IO
{
class InStream;
class OutStream;
} // namespace IO

namespace FG
{
// The camera models the frame grabber drives. The values are stored in camera
// files and parameter texts.
enum CameraTypes_t : std::int32_t
{
  CAMERA_UNKNOWN = 0,
  CAMERA_VOSSK_1300G = 1,
  CAMERA_VOSSK_1300BG = 2,
  CAMERA_VOSSK_1300FG = 3,
  CAMERA_SONY_XC75CCIR = 4,
  CAMERA_SONY_XC75RS170 = 5,
  CAMERA_VOSSK_CCD4000 = 6,
  CAMERA_VOSSK_CMC1300 = 7,
  CAMERA_BASLER_A504K = 8,
  CAMERA_BAUMER_FWX081 = 9,
  CAMERA_BAUMER_FWX141 = 10,
  CAMERA_BAUMER_FWX401D = 11,
  CAMERA_BAUMER_FWX201 = 12,
  CAMERA_BAUMER_FWX501D = 13,
  CAMERA_BAUMER_FWX06 = 14,
  CAMERA_BAUMER_TXG50I = 15,
  CAMERA_DALSA_1_4M100 = 16,
  CAMERA_DALSA_4M60 = 17,
  CAMERA_BAUMER_HXC13 = 18,
  NUMBER_OF_CAMERA_TYPES = 19
};
} // namespace FG

// A camera as the frame grabber and the measuring programs know it: sensor
// geometry, frame-grabber settings and capabilities. The camera database
// ("cameras.dat", one per configuration level) holds the known cameras.
class KYBCAMERA_EXPORT CameraType : public Cfg::Template
{
public:
  // The frame grabber gives the values their meaning; stored as they are.
  enum Trigger_t : std::int32_t
  {
    TRIGGER_DEFAULT = 0
  };

  static const QString CAMERA_FILE_TYPE; // "KYB-CAMERA"

  CameraType();
  CameraType(const CameraType&) = default;
  CameraType& operator=(const CameraType&) = default;
  ~CameraType() = default;

  std::uint32_t getWidth() const { return m_width; }
  void setWidth(std::uint32_t width) { m_width = width; }
  std::uint32_t getHeight() const { return m_height; }
  void setHeight(std::uint32_t height) { m_height = height; }
  std::int32_t getHPXOffset() const { return m_hpxOffset; }
  void setHPXOffset(std::int32_t offset) { m_hpxOffset = offset; }
  std::int32_t getHPYOffset() const { return m_hpyOffset; }
  void setHPYOffset(std::int32_t offset) { m_hpyOffset = offset; }
  double getPixelSize() const { return m_pixelSize; }
  void setPixelSize(double size) { m_pixelSize = size; }
  std::int32_t getBinarisationOffset() const { return m_binarisationOffset; }
  void setBinarisationOffset(std::int32_t offset) { m_binarisationOffset = offset; }
  bool isFGrabberCamera() const { return m_fgCamera; }
  void setFGrabberCamera(bool fgCamera) { m_fgCamera = fgCamera; }
  Trigger_t getTrigger() const { return m_trigger; }
  void setTrigger(Trigger_t trigger) { m_trigger = trigger; }
  const QString& getFGrabberFile() const { return m_fgFile; }
  void setFGrabberFile(const QString& file) { m_fgFile = file; }
  FG::CameraTypes_t getFGrabberCameraType() const { return m_fgType; }
  void setFGrabberCameraType(FG::CameraTypes_t type) { m_fgType = type; }
  bool areRowsChangeable() const { return m_rowsChangeable; }
  void setRowsChangeable(bool changeable) { m_rowsChangeable = changeable; }
  bool isBinning2x2setable() const { return m_binning2x2; }
  void setBinning2x2setable(bool setable) { m_binning2x2 = setable; }
  bool isBinning4x4setable() const { return m_binning4x4; }
  void setBinning4x4setable(bool setable) { m_binning4x4 = setable; }

  // Pixel sizes agree within a relative 1e-4; everything else exactly.
  bool equal(const CameraType& other) const;

  // One camera block. A failure is appended to the log; the camera keeps the
  // fields read before it.
  bool load(IO::InStream* stream, ErrorLog* log);
  bool save(IO::OutStream* stream, ErrorLog* log) const;
  // A file of one camera.
  bool load(const QString& fileName, ErrorLog* log);
  bool save(const QString& fileName, ErrorLog* log) const;

  // All cameras of the database files, in level order. Damaged files are
  // skipped after the cameras read before the damage; with a log, each such
  // file leaves its error there.
  static void loadCameras(std::vector<CameraType>* cameras, ErrorLog* log = nullptr);
  // Writes the user's database file with the cameras of the user level. On
  // failure the previous file stays as it was.
  static bool saveCameras(const std::vector<CameraType>& cameras, ErrorLog* log);
  static bool getCameraByName(const QString& name, CameraType* camera);
  // Only frame-grabber cameras are found; the model "unknown" never.
  static bool getCameraByFGType(FG::CameraTypes_t type, CameraType* camera);

  // Models outside the table count as "unknown".
  static QString getCameraTypeNames(FG::CameraTypes_t type);
  static QString getTranslatedTypeName(FG::CameraTypes_t type);

  // Parameter text of the keys base + "_type_name" and base + "_name".
  static QString createParameterString(const QString& base, FG::CameraTypes_t type, const QString& name);
  QString createParameterString(const QString& base) const;
  // Takes the camera from the database: by model, or by name for the model
  // "unknown". Throws ParamError when there is none.
  void parseParameterString(QString& text, const QString& base);

  // Installs the catalogue "KybCamera" and creates the camera file resource.
  static void InitLibrary();

private:
  // The first camera of the database that matches, copied to `camera`.
  template <class Match>
  static bool findCamera(Match match, CameraType* camera);
  void readBlock(IO::InStream* stream);
  void writeBlock(IO::OutStream* stream) const;

  std::uint32_t m_width = 512;
  std::uint32_t m_height = 384;
  std::int32_t m_hpxOffset = 0;
  std::int32_t m_hpyOffset = 0;
  double m_pixelSize = 5.0;
  bool m_fgCamera = false;
  Trigger_t m_trigger = TRIGGER_DEFAULT;
  QString m_fgFile;
  FG::CameraTypes_t m_fgType = FG::CAMERA_UNKNOWN;
  std::int32_t m_binarisationOffset = 5;
  bool m_rowsChangeable = false;
  bool m_binning2x2 = false;
  bool m_binning4x4 = false;
};

KYBCAMERA_EXPORT bool operator==(const CameraType& a, const CameraType& b);
KYBCAMERA_EXPORT bool operator!=(const CameraType& a, const CameraType& b);

// The one-line text form, without line end. Reading stores nothing unless
// every field of a known format version was read.
KYBCAMERA_EXPORT std::ostream& operator<<(std::ostream& out, const CameraType& camera);
KYBCAMERA_EXPORT std::istream& operator>>(std::istream& in, CameraType& camera);

} // namespace Kyb
