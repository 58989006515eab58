/* Where a geometry meets the Geometry node that shows it: shape changes
 * and deletion are told to the scene family through the geometry events
 * (it registers them when it makes its first Geometry node). */
#include "geometry/events.h"
#include "geometry/internal.h"
#include "vlx/geometry.h"

void _VLgeometry_markchanged(VLgeometry *g) {
  VLgeometryevents &events = _VLgeometry_events();
  if (g->node && events.nodechanged) events.nodechanged(g->node);
}

/* The geometry forgets its node first, so that the node's deletion does
 * not come back to delete the geometry. */
void _VLgeometry_deletenode(VLgeometry *g) {
  VLnode *node = g->node;
  if (!node) return;
  g->node = nullptr;
  VLgeometryevents &events = _VLgeometry_events();
  if (events.geometryfreed) events.geometryfreed(node, g);
}
