/* The DXF reader's entry points: the core over bytes (parse, the counts
 * of ignored polylines, the view of the active viewport, the geometries),
 * the file entry that only fetches the bytes, and the loader that wraps
 * each geometry in a Geometry node. */
#include <math.h>
#include <stdlib.h>

#include "core/messages.h"
#include "readers/bytes/fetch.h"
#include "models/dxf/dxf_internal.h"
#include "vlx/diag.h"
#include "vlx/geometry.h"
#include "vlx/math.h"
#include "vlx/nff.h"
#include "vlx/node.h"

namespace {

void reset_view(VLview *view) {
  if (!view) return;
  for (float &x : view->position) x = 0.0f;
  view->orientation[0] = view->orientation[1] = view->orientation[2] = 0.0f;
  view->orientation[3] = 1.0f;
}

/* The active viewport looks from target + direction towards the target;
 * both in toolkit axes. */
void set_view(const VLdxfreader &r, VLview *view) {
  if (!view || !r.hasview) return;
  const VLdxfp3 &t = r.viewtarget, &d = r.viewdir;
  if (d.x == 0.0 && d.y == 0.0 && d.z == 0.0) return;
  view->position[0] = float(t.x + d.x);
  view->position[1] = float(-(t.z + d.z));
  view->position[2] = float(t.y + d.y);
  VLp3 look = {float(-d.x), float(d.z), float(-d.y)};
  if (!VLp3_normalise(&look)) return;
  _VLview_lookalong(view, look);
}

}  // namespace

VLgeomcell *VLdxf_readbytes(const void *bytes, size_t size, const VLloadoptions *options) {
  const char *data = static_cast<const char *>(bytes);
  if (!data && size > 0) return nullptr;
  VLloadoptions o = _VLloadoptions_take(options);
  reset_view(o.view);
  VLdxfreader r(o.name, &o, data, size);
  r.blocks.emplace_back(new VLdxfblock);
  r.blocks[0]->name = "world";
  r.block = r.blocks[0].get();
  if (!_VLdxf_parse(r)) return nullptr;
  if (r.openignored) VLMSG(DXF_OPEN_POLYLINES, r.openignored);
  if (r.ignored3d) VLMSG(DXF_POLYLINES_3D, r.ignored3d);
  set_view(r, o.view);
  return _VLdxf_build(r);
}

VLgeomcell *VLdxf_read(FILE *stream, const char *path, VLview *view, float scale, bool merge) {
  VLloadoptions options = _VLloadoptions_of(path, scale, merge, view);
  return _VLfetch_read(path, stream, [&](const char *bytes, size_t size) {
    return VLdxf_readbytes(bytes, size, &options);
  });
}

VLnodecell *VLdxf_load(FILE *stream, const char *path, VLview *view, float scale, bool merge,
                       int flag) {
  return _VLnode_fromgeometries(VLdxf_read(stream, path, view, scale, merge), flag);
}
