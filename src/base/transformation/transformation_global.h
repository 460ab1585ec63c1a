#pragma once

#define KYBTRANSFORMATION_EXPORT __attribute__((visibility("default")))
