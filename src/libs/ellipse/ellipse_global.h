#pragma once

#define KYBELLIPSE_EXPORT __attribute__((visibility("default")))
