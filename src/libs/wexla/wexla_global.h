#pragma once

#define WEXLA_EXPORT __attribute__((visibility("default")))
