#pragma once

#define EXTBRIDGE_EXPORT __attribute__((visibility("default")))
