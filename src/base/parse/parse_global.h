#pragma once

#define KYBPARSE_EXPORT __attribute__((visibility("default")))
