#pragma once

#define KYBOBJECT_EXPORT __attribute__((visibility("default")))
