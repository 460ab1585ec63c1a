#pragma once

#define KYBNURBS_EXPORT __attribute__((visibility("default")))
