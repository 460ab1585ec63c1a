#pragma once

#define KYBFFT_EXPORT __attribute__((visibility("default")))
