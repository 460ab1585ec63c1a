#pragma once

#define KYBFIGURE2_EXPORT __attribute__((visibility("default")))
