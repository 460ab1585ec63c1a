#pragma once

#define KYBADJUST_EXPORT __attribute__((visibility("default")))
