#pragma once

#define KYBSPLINE_EXPORT __attribute__((visibility("default")))
