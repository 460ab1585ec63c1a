#pragma once

#define KYBCONFIG_EXPORT __attribute__((visibility("default")))
