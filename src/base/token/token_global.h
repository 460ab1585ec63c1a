#pragma once

#define KYBTOKEN_EXPORT __attribute__((visibility("default")))
