#pragma once

#define KYBGEOMETRY_EXPORT __attribute__((visibility("default")))
