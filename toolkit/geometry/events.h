/* Events of the geometry family that higher families answer. A higher
 * family that hangs data on geometries or polygons (the scene's Geometry
 * nodes, the renderer's compiled caches, the texture family's polygon
 * attributes) registers its handlers when it first attaches such data, so
 * no geometry code includes it. An
 * unset handler means no such data was ever made. */
#ifndef VLX_GEOMETRY_EVENTS_H
#define VLX_GEOMETRY_EVENTS_H

struct VLnode;
struct VLgeometry;

struct VLgeometryevents {
  /* A geometry's render cache is dropped: the geometry changed or is gone. */
  void (*cachedropped)(void *cache);
  /* A polygon with attributes is freed. */
  void (*polyfreed)(void *attributes);
  /* A polygon with attributes is copied: the copy's attributes. */
  void *(*polycopied)(const void *attributes);
  /* The shape of a geometry that a Geometry node shows changed: the node
   * is marked changed. */
  void (*nodechanged)(VLnode *node);
  /* A geometry that a Geometry node shows is deleted: the node goes too
   * (without deleting the geometry a second time). */
  void (*geometryfreed)(VLnode *node, VLgeometry *geometry);
};

VLgeometryevents &_VLgeometry_events(void);

#endif
