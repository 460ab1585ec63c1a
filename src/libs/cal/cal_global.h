#pragma once

#define KYBCALIBRATION_EXPORT __attribute__((visibility("default")))
