#pragma once

#define KYBABM_EXPORT __attribute__((visibility("default")))
