#pragma once

// Symbols are hidden by default; what the library offers to others carries KYB_EXPORT.
#define KYB_EXPORT __attribute__((visibility("default")))
