#pragma once

#include "camera_global.h"

#include "kyb_cfg_resource.h"

namespace Kyb::Camera
{
// The configuration file resource "cameras.dat" of the camera database. The
// configuration registry owns the one object; it is not copied, since a
// second registration of the same resource is refused.
class KYBCAMERA_EXPORT CameraFile : public Cfg::File
{
public:
  CameraFile();
  ~CameraFile() override;

  // The object made at library start, or null.
  static CameraFile* instance() { return _instance; }

private:
  static CameraFile* _instance;
};
} // namespace Kyb::Camera
