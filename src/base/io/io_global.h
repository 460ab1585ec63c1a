#pragma once

#define KYBIO_EXPORT __attribute__((visibility("default")))
