#pragma once

#define FGSERVER_EXPORT __attribute__((visibility("default")))
