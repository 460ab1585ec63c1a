#pragma once

#define KYBIP_EXPORT __attribute__((visibility("default")))
