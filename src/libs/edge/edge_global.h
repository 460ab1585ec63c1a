#pragma once

#define KYBEDGEFINDER_EXPORT __attribute__((visibility("default")))
