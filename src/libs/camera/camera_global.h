#pragma once

#define KYBCAMERA_EXPORT __attribute__((visibility("default")))
