/* The model readers' options record as the tests fill it: a name, a scale
 * and merging; the other fields are set on the result where a test needs
 * them. */
#ifndef VLX_TESTS_SUPPORT_LOAD_OPTIONS_H
#define VLX_TESTS_SUPPORT_LOAD_OPTIONS_H

#include "vlx/file.h"

inline VLloadoptions load_options(const char *name, float scale = 1.0f, bool merge = false) {
  VLloadoptions o = {};
  o.name = name;
  o.scale = scale;
  o.merge = merge;
  return o;
}

#endif
