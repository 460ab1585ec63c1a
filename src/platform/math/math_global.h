#pragma once

#define KYBMATH_EXPORT __attribute__((visibility("default")))
