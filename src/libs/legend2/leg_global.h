#pragma once

#define KYBLEGEND2_EXPORT __attribute__((visibility("default")))
