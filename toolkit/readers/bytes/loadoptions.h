/* The options record of the model readers (vlx/file.h) as a reader works
 * with it: the caller's fields, or the defaults for a null record, with a
 * name that is never null and a scale that is never 0; the record a file
 * entry makes of its arguments; and the view the record may carry. */
#ifndef VLX_READERS_BYTES_LOADOPTIONS_H
#define VLX_READERS_BYTES_LOADOPTIONS_H

#include "vlx/file.h"
#include "vlx/math.h"

inline VLloadoptions _VLloadoptions_take(const VLloadoptions *given) {
  VLloadoptions o = given ? *given : VLloadoptions();
  if (!o.name) o.name = "";
  if (o.scale == 0.0f) o.scale = 1.0f;
  return o;
}

/* The options of a file entry's arguments (name, scale, merging, and the
 * view and portal list of the formats that fill them). */
inline VLloadoptions _VLloadoptions_of(const char *name, float scale, bool merge,
                                       VLview *view = nullptr, VLportal **portals = nullptr) {
  VLloadoptions o = {};
  o.name = name;
  o.scale = scale;
  o.merge = merge;
  o.view = view;
  o.portals = portals;
  return o;
}

/* A view that looks along a unit direction: its orientation quaternion. */
inline void _VLview_lookalong(VLview *view, const VLp3 &direction) {
  VLq q;
  VLq_fromdirection(&direction, &q);
  view->orientation[0] = q.x;
  view->orientation[1] = q.y;
  view->orientation[2] = q.z;
  view->orientation[3] = q.w;
}

#endif
