/* The neutral file format, text form, from bytes: geometries read (merged
 * or not, with portals) and deleted again. */
#include <stdint.h>

#include "support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz_nff(size, [&](const VLloadoptions *o) { return VLnff_readbytes(data, size, o); });
  return 0;
}
