/* The 3D Studio entry points: bytes to geometries (parse, convert, free
 * the database), a stream fetched whole and read the same way, and the
 * loader that wraps each geometry in a Geometry node. */
#include <stdlib.h>

#include "core/messages.h"
#include "models/3ds/3ds_internal.h"
#include "vlx/diag.h"
#include "readers/bytes/fetch.h"
#include "vlx/geometry.h"
#include "vlx/node.h"

VLgeomcell *VL3ds_readbytes(const void *bytes, size_t size, const VLloadoptions *options) {
  VLloadoptions o = _VLloadoptions_take(options);
  VL3dsdb *db = nullptr;
  if (_VL3ds_readbytes(o.name, static_cast<const uint8_t *>(bytes), size, &db) != VL3DS_OK) {
    VLMSG(TDS_CANT_PARSE, o.name);
    return nullptr;
  }
  VLgeomcell *list = _VL3ds_geometries(*db, o.name, o.scale, o.merge);
  _VL3ds_free(db);
  return list;
}

VLgeomcell *_VL3ds_read_geometries(FILE *stream, const char *path, float scale, bool merge) {
  if (!stream) {
    VLMSG(TDS_NULL_STREAM);
    return nullptr;
  }
  VLloadoptions options = _VLloadoptions_of(path, scale, merge);
  return _VLfetch_read(path, stream, [&](const char *bytes, size_t size) {
    return VL3ds_readbytes(bytes, size, &options);
  });
}

VLnodecell *VL3ds_load(FILE *stream, const char *path, float scale, bool merge, int flag) {
  return _VLnode_fromgeometries(_VL3ds_read_geometries(stream, path, scale, merge), flag);
}
