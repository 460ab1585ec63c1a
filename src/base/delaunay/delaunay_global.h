#pragma once

#define KYBDELAUNAY_EXPORT __attribute__((visibility("default")))
