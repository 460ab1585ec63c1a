#include "kyb_camera_file.h"

#include "kyb_translator.h"

namespace Kyb::Camera
{
CameraFile* CameraFile::_instance = nullptr;

CameraFile::CameraFile() : Cfg::File(QStringLiteral("cameras.dat"))
{
  setDescription(translate("Camera", "cameras"));
  _instance = this;
}

CameraFile::~CameraFile()
{
  if (_instance == this)
    _instance = nullptr;
}
} // namespace Kyb::Camera
