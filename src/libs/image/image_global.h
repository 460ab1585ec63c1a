#pragma once

#define KYBIMAGE_EXPORT __attribute__((visibility("default")))
