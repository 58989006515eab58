/* VRML primitive shapes: Cube (a block), Sphere (6 latitudes, 12
 * longitudes, smooth), Cone (8 side triangles to the apex and the base
 * polygon, as its parts select) and Cylinder (8 side quadrilaterals with
 * outward normals and the two caps). Polygons face outwards; under a
 * PER_PART binding each part takes its own material entry. With a
 * texture, every polygon gets it with coordinates of its own. */
#include <math.h>
#include <stdlib.h>

#include "models/vrml/vrml_internal.h"
#include "vlx/diag.h"
#include "vlx/geometry.h"
#include "vlx/mtable.h"
#include "vlx/texture.h"

namespace {

// Eight vertices per ring, so cone sides are 8 triangles, cylinder sides are 8 quadrilaterals and
// every cap is an 8-sided polygon.
const int kRing = 8;
const float kTwoPi = 6.2831853f;
// Both cone sizes are compared by absolute value. The test at the cone check is written as a
// negated "both at least", so a NaN radius or height also rejects the cone.
const float kMinSize = 0.004f;

// Context for one cone or cylinder. perpart selects per-part material entries, and nentries is the
// table's entry count, never below 1, which bounds the part index in polygon.
struct Shape {
  VLvrmlstate &c;
  VLgeometry *g;
  VLtexture *texture;
  bool perpart;
  int32_t nentries;
};

// For example, i = 2 gives 2 * 2π / 8 = π/2.
float ring_angle(int i) { return float(i) * kTwoPi / float(kRing); }

/* A polygon over the vertices with material part and texture coordinates. */
void polygon(Shape &s, VLvertex *const *v, int n, int part, const float *u, const float *w) {
  VLpoly *p = VLpoly_new(s.g);
  for (int i = 0; i < n; ++i) VLpoly_addvertexptr(p, v[i]);
  // A part past the table's end takes the last entry. With 2 entries, the cylinder's bottom cap
  // (part 2) gets entry 1, and with no table (nentries 1) every part gets entry 0.
  if (s.perpart) p->colour = part < s.nentries ? part : s.nentries - 1;
  // A polygon that fails to close is removed from the geometry and gets no texture.
  if (!VLpoly_close(p)) {
    VLpoly_delete(p);
    return;
  }
  _VLvrml_texturepoly(p, s.texture, u, w);
}

/* A ring of vertices at height y (with outward normals when asked). */
void ring(Shape &s, float radius, float y, bool normals, VLvertex **out) {
  for (int i = 0; i < kRing; ++i) {
    float a = ring_angle(i);
    // The ring lies in a horizontal plane: i = 0 sits at (radius, y, 0) and i = 2 at (0, y,
    // radius).
    float p[3] = {radius * cosf(a), y, radius * sinf(a)};
    out[i] = VLgeometry_newvertex(s.g, p);
    if (normals) {
      // The unit normal points straight out from the axis, with no vertical component.
      float n[3] = {cosf(a), 0, sinf(a)};
      VLvertex_setnormal(s.g, out[i], n);
    }
  }
}

/* A cap over a ring: increasing angles face down, decreasing face up. */
void cap(Shape &s, VLvertex **r, bool up, int part) {
  VLvertex *v[kRing];
  float u[kRing], w[kRing];
  for (int i = 0; i < kRing; ++i) {
    // For an upward cap the vertex order is reversed, which flips the facing as the comment above
    // the function says.
    int j = up ? kRing - 1 - i : i;
    v[i] = r[j];
    // The ring is mapped onto a disc of radius 0.5 centred in the unit texture square. For
    // example, j = 0 gives (1, 0.5) and j = 2 gives (0.5, 1).
    u[i] = 0.5f + 0.5f * cosf(ring_angle(j));
    w[i] = 0.5f + 0.5f * sinf(ring_angle(j));
  }
  polygon(s, v, kRing, part, u, w);
}

void cone(Shape &s, const VLvrmlrecord &r) {
  float radius = r.get(VLF_BOTTOMRADIUS).f[0], h = r.get(VLF_HEIGHT).f[0];
  int parts = r.get(VLF_PARTS).i;
  VLvertex *base[kRing];
  // The base ring is built whatever the parts are. With parts 0 it yields vertices and no
  // polygons, and the builder then discards the geometry.
  ring(s, radius, -h / 2, false, base);
  // Bit 2 of parts is the base (material part 1) and bit 1 is the sides (part 0).
  if (parts & 2) cap(s, base, false, 1);
  if (!(parts & 1)) return;
  for (int i = 0; i < kRing; ++i) {
    float apex[3] = {0, h / 2, 0};
    // Each side triangle gets its own new apex vertex instead of one shared vertex.
    VLvertex *v[3] = {base[i], VLgeometry_newvertex(s.g, apex), base[(i + 1) % kRing]};
    // Each triangle spans u from i/8 to (i+1)/8, with the apex at the midpoint. For i = 0 that is
    // 0, 0.0625 and 0.125, and w runs from 0 at the base to 1 at the apex.
    float u[3] = {float(i) / kRing, (i + 0.5f) / kRing, float(i + 1) / kRing};
    float w[3] = {0, 1, 0};
    polygon(s, v, 3, 0, u, w);
  }
}

void cylinder(Shape &s, const VLvrmlrecord &r) {
  float radius = r.get(VLF_RADIUS).f[0], h = r.get(VLF_HEIGHT).f[0];
  int parts = r.get(VLF_PARTS).i;
  VLvertex *bottom[kRing], *top[kRing];
  if (parts & 1) {
    // The side rings carry outward normals. Caps build separate rings without normals, so cap
    // vertices are distinct from side vertices.
    ring(s, radius, -h / 2, true, bottom);
    ring(s, radius, h / 2, true, top);
    for (int i = 0; i < kRing; ++i) {
      int j = (i + 1) % kRing;
      VLvertex *v[4] = {bottom[i], top[i], top[j], bottom[j]};
      float u[4] = {float(i) / kRing, float(i) / kRing, float(i + 1) / kRing, float(i + 1) / kRing};
      float w[4] = {0, 1, 1, 0};
      polygon(s, v, 4, 0, u, w);
    }
  }
  if (parts & 2) {
    ring(s, radius, h / 2, false, top);
    // Bit 2 is the top cap (part 1) and bit 4 the bottom cap (part 2). Because the order is
    // reversed for the top, both caps face away from the body.
    cap(s, top, true, 1);
  }
  if (parts & 4) {
    ring(s, radius, -h / 2, false, bottom);
    cap(s, bottom, false, 2);
  }
}

// u is the longitude scaled to [0, 1]. For example, (0, 0, 1) gives 0.5 and (1, 0, 0) gives 0.75.
float sphere_u(const float p[3]) { return atan2f(p[0], p[2]) / kTwoPi + 0.5f; }
float sphere_v(const float p[3]) {
  float l = sqrtf(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
  // v is the latitude: 1 at the top pole and 0.5 on the equator. A point at the origin also gets
  // 0.5, which avoids dividing by zero.
  return l > 0 ? asinf(p[1] / l) / 3.1415927f + 0.5f : 0.5f;
}

VLgeometry *block(const VLvrmlrecord &r, VLtexture *t) {
  VLgeometry *g = VLgeometry_newblock(r.get(VLF_WIDTH).f[0], r.get(VLF_HEIGHT).f[0],
                                      r.get(VLF_DEPTH).f[0], false);
  if (!g || !t) return g;
  // Every polygon of the block receives the same four (u, v) pairs: (0,0), (1,0), (1,1) and (0,1).
  static const float u[4] = {0, 1, 1, 0}, v[4] = {0, 0, 1, 1};
  for (VLpoly *p = g->polys; p; p = p->next) _VLvrml_texturepoly(p, t, u, v);
  return g;
}

VLgeometry *sphere(const VLvrmlrecord &r, VLtexture *t) {
  VLgeometry *g = VLgeometry_newsphere(r.get(VLF_RADIUS).f[0], 6, 12, false, true);
  // The tint flag is set only when the texture mapping succeeded.
  if (g && t && VLgeometry_settexturemap(g, t->name, sphere_u, sphere_v, true, false))
    for (VLpoly *p = g->polys; p; p = p->next) p->flags |= VLPOLY_TINT;
  return g;
}

}  // namespace

VLnode *_VLvrml_buildprimitive(VLvrmlstate &c, VLvrmlrecord &r, VLnode *parent,
                               VLvrmldef *def) {
  // The top property level supplies the texture, the material binding and the material table for
  // every primitive.
  const VLvrmllevel &level = _VLvrml_top(c);
  VLtexture *t = level.texture;
  if (r.node == VLN_CUBE) return _VLvrml_shapenode(c, parent, block(r, t), def);
  if (r.node == VLN_SPHERE) return _VLvrml_shapenode(c, parent, sphere(r, t), def);
  // Only cones are size-checked. Cylinders with tiny or zero sizes go on to be built.
  if (r.node == VLN_CONE && !(fabsf(r.get(VLF_BOTTOMRADIUS).f[0]) >= kMinSize &&
                              fabsf(r.get(VLF_HEIGHT).f[0]) >= kMinSize))
    return nullptr;
  VLgeometry *g = VLgeometry_begin();
  if (!g) return nullptr;
  // nentries falls back to 1 for a missing or empty table, so polygon's clamp can never yield a
  // negative index.
  Shape s{c, g, t,
          level.matbinding == VLE_PER_PART || level.matbinding == VLE_PER_PART_INDEXED,
          level.mtable && level.mtable->nentries > 0 ? level.mtable->nentries : 1};
  if (r.node == VLN_CONE) cone(s, r);
  else cylinder(s, r);
  free(g->name);
  g->name = VLstrdup(r.node == VLN_CONE ? "cone" : "cylinder");
  if (!VLgeometry_close(g)) return nullptr;
  // A geometry whose polygons all failed to close, or that had no parts selected, is deleted and
  // no node is made.
  if (g->npolys == 0) {
    VLgeometry_delete(g);
    return nullptr;
  }
  // shapenode gives the geometry the level's table, records the node under the file's parent and
  // applies the DEF name.
  return _VLvrml_shapenode(c, parent, g, def);
}
