#pragma once

#define KYBFGRABBER_EXPORT __attribute__((visibility("default")))
