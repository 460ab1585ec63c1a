#pragma once

#define ROBUSTPRED_EXPORT __attribute__((visibility("default")))
