/* Geometry: the construction protocol, polygon planes and corner rules,
 * geometry close (unused vertices, smooth normals, bounds), edits,
 * translate, copy, merge, reference-counted delete, the primitives, and
 * the link to Geometry nodes. */
#include <gtest/gtest.h>

#include "render/playback.h"

#include <math.h>
#include <string.h>

#include <vector>

#include "core/messages.h"
#include "geometry/internal.h"
#include "geometry/state.h"
#include "support/messages.h"
#include "vlx/geometry.h"
#include "vlx/mtable.h"
#include "vlx/node.h"
#include "vlx/universe.h"
#include "vlx/window.h"

namespace {

using GeometryTest = UniverseTest;

struct P3 {
  float x, y, z;
};

/* Builds and closes a geometry of these vertices and polygons (vertex
 * table indexes); null when a polygon or the geometry does not close. */
VLgeometry *build(const std::vector<P3> &verts, const std::vector<std::vector<int>> &polys,
                  bool smooth = false) {
  // Null when another geometry is already open.
  VLgeometry *g = VLgeometry_begin();
  if (!g) return nullptr;
  for (const P3 &p : verts) {
    float q[3] = {p.x, p.y, p.z};
    VLvertex *v = VLgeometry_newvertex(g, q);
    // The flag is set before the polygons close, so geometry close averages the normals of this
    // vertex.
    if (smooth) v->flags |= VLVERTEX_SMOOTH;
  }
  for (const auto &corners : polys) {
    VLpoly *p = VLpoly_new(g);
    // Each index must be accepted while the table is open.
    for (int i : corners) EXPECT_TRUE(VLpoly_addvertex(p, i));
    // A failed polygon is deleted along with its geometry, so no open geometry is left behind.
    if (!VLpoly_close(p)) {
      VLpoly_delete(p);
      VLgeometry_delete(g);
      return nullptr;
    }
  }
  // A failed close deletes the geometry, as TooFewVerticesDeleteTheGeometry shows, so null returns
  // leave nothing to free.
  return VLgeometry_close(g) ? g : nullptr;
}

int vertex_count(const VLgeometry *g) {
  int n = 0;
  for (const VLvertex *v = g->vertices; v; v = v->next) ++n;
  return n;
}

int initial_count(const VLgeometry *g) {
  int n = 0;
  // initialvertices is a separate list from vertices, counted on its own.
  for (const VLvertex *v = g->initialvertices; v; v = v->next) ++n;
  return n;
}

int poly_count(const VLgeometry *g) {
  int n = 0;
  for (const VLpoly *p = g->polys; p; p = p->next) ++n;
  return n;
}

bool vertex_in(const VLgeometry *g, const VLvertex *v) {
  for (const VLvertex *w = g->vertices; w; w = w->next)
    if (w == v) return true;
  return false;
}

void centroid(const VLpoly *p, float out[3]) {
  out[0] = out[1] = out[2] = 0;
  for (const VLvertexref *r = p->vertices; r; r = r->next)
    for (int k = 0; k < 3; ++k) out[k] += r->vertex->position[k] / p->ncorners;
}

float dot(const float *a, const float *b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

/* Every polygon's normal points away from the geometry's centre, and its
 * plane constant matches its corners. */
void expect_outward(const VLgeometry *g) {
  for (const VLpoly *p = g->polys; p; p = p->next) {
    float c[3];
    centroid(p, c);
    for (int k = 0; k < 3; ++k) c[k] -= g->centre[k];
    // A positive dot product with the offset of the polygon's centre from the geometry's centre
    // means the normal faces outward.
    EXPECT_GT(dot(p->normal, c), 0.0f);
    EXPECT_NEAR(dot(p->normal, p->normal), 1.0f, 1e-5);
    // plane must equal the normal's dot product with any corner; the first corner is checked.
    EXPECT_NEAR(p->plane, dot(p->normal, p->vertices->vertex->position), 1e-5);
  }
}

// Counter-clockwise seen from +z, so its normal is +z.
const std::vector<P3> kSquare = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};

}  // namespace

/* ---------- the construction protocol ---------- */

TEST_F(GeometryTest, BeginTwiceKeepsTheFirstOpen) {
  VLgeometry *g = VLgeometry_begin();
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(VLgeometry_begin(), nullptr);
  EXPECT_EQ(fired_count(VLM_GEOM_BEGIN_OPEN), 1);
  EXPECT_EQ(_VLgeom().open, g);
  // A new geometry starts with one reference and owns its polygons. Its table holds a single white
  // entry under the ambient-diffuse mask.
  EXPECT_EQ(g->refcount, 1);
  EXPECT_EQ(g->ownspolys, 1u);
  ASSERT_NE(g->mtable, nullptr);
  EXPECT_EQ(VLmtable_getmask(g->mtable), uint32_t(VLAMBIENTDIFFUSE));
  EXPECT_EQ(g->mtable->nentries, 1);  /* white */
  for (const P3 &p : kSquare) {
    float q[3] = {p.x, p.y, p.z};
    VLgeometry_newvertex(g, q);
  }
  VLpoly *p = VLpoly_new(g);
  for (int i = 0; i < 4; ++i) VLpoly_addvertex(p, i);
  ASSERT_TRUE(VLpoly_close(p));
  EXPECT_TRUE(VLgeometry_close(g));
  // A geometry given no name is called "untitled".
  EXPECT_STREQ(g->name, "untitled");
  EXPECT_EQ(_VLgeom().open, nullptr);
  // After close, the open slot is cleared, so a second close is refused with its message.
  EXPECT_FALSE(VLgeometry_close(g));
  EXPECT_EQ(fired_count(VLM_GEOM_CLOSE_NOT_OPEN), 1);
  VLgeometry_delete(g);
}

TEST_F(GeometryTest, VerticesNeedAnOpenOrEditedGeometry) {
  // Primitives come back closed.
  VLgeometry *g = VLgeometry_newblock(1, 1, 1, false);
  float q[3] = {5, 5, 5};
  EXPECT_EQ(VLgeometry_newvertex(g, q), nullptr);
  EXPECT_EQ(fired_count(VLM_GEOM_NEWVERTEX_CLOSED), 1);
  // A zeroed vertex from the stack, refused because the geometry is closed.
  VLvertex loose = {};
  EXPECT_FALSE(_VLgeometry_addvertex(g, &loose));
  EXPECT_EQ(fired_count(VLM_GEOM_ADDVERTEX_CLOSED), 1);
  /* a closed geometry does not take vertices while another is open */
  VLgeometry *open = VLgeometry_begin();
  EXPECT_EQ(VLgeometry_newvertex(g, q), nullptr);
  VLgeometry_delete(open);
  EXPECT_EQ(_VLgeom().open, nullptr);  /* deleting the open geometry ends construction */
  // The refused calls added nothing to the block's eight vertices.
  EXPECT_EQ(vertex_count(g), 8);
  VLgeometry_delete(g);
}

TEST_F(GeometryTest, AddVertexChecksTheTableIndex) {
  VLgeometry *g = VLgeometry_begin();
  // 2500 vertices push the table capacity from 1000 to 2000 and then 4000.
  for (int i = 0; i < 2500; ++i) {  /* the table doubles past 1000 and 2000 */
    float q[3] = {static_cast<float>(i), static_cast<float>(i % 7), 0};
    VLgeometry_newvertex(g, q);
  }
  EXPECT_EQ(_VLgeom().vcapacity, 4000);
  VLpoly *p = VLpoly_new(g);
  // Valid indexes are 0 to vcount - 1, here 0 to 2499.
  EXPECT_FALSE(VLpoly_addvertex(p, -1));
  EXPECT_FALSE(VLpoly_addvertex(p, 2500));
  EXPECT_TRUE(VLpoly_addvertex(p, 0));
  EXPECT_TRUE(VLpoly_addvertex(p, 1000));
  EXPECT_TRUE(VLpoly_addvertex(p, 2499));
  ASSERT_TRUE(VLpoly_close(p));
  EXPECT_EQ(p->vertices->vertex->position[0], 0.0f);  /* corners in the order added */
  EXPECT_EQ(p->vertices->next->vertex->position[0], 1000.0f);
  EXPECT_FALSE(VLpoly_close(p));  /* closing twice would link it twice */
  EXPECT_FALSE(VLpoly_addvertex(p, 5));
  ASSERT_TRUE(VLgeometry_close(g));
  // Close drops the table back to its starting capacity, and the 2497 unused vertices are removed.
  EXPECT_EQ(_VLgeom().vcapacity, 1000);
  EXPECT_EQ(vertex_count(g), 3);
  VLpoly *late = VLpoly_new(g);
  EXPECT_FALSE(VLpoly_addvertex(late, 0));  /* no table after close */
  VLpoly_delete(late);
  VLgeometry_delete(g);
}

TEST_F(GeometryTest, PolygonCornerLimits) {
  const int cases[][2] = {{2, 0}, {3, 1}, {256, 1}, {257, 0}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c[0]);
    record_messages();
    VLgeometry *g = VLgeometry_begin();
    VLpoly *p = VLpoly_new(g);
    for (int i = 0; i < c[0]; ++i) {
      // Corners are spaced counter-clockwise on the unit circle, so closed cases face +z.
      float a = 6.2831853f * i / c[0];
      float q[3] = {cosf(a), sinf(a), 0};
      VLpoly_addvertexptr(p, VLgeometry_newvertex(g, q));
    }
    bool closed = VLpoly_close(p);
    EXPECT_EQ(closed, c[1] == 1);
    if (!closed) {
      ASSERT_EQ(fired_count(VLM_POLY_CORNERS), 1);
      char tail[64];
      // The message ends with the count and the accepted range 3 to 256.
      snprintf(tail, sizeof tail, " has %d vertices -- outside [3,256]\n", c[0]);
      EXPECT_NE(fired()[0].text.find(tail), std::string::npos) << fired()[0].text;
      VLpoly_delete(p);
      // An unclosed polygon never counts toward npolys.
      EXPECT_EQ(g->npolys, 0);
    } else {
      EXPECT_EQ(p->ncorners, c[0]);
      EXPECT_EQ(g->npolys, 1);
      EXPECT_NEAR(p->normal[2], 1.0f, 1e-5);
    }
    VLgeometry_delete(g);
  }
}

/* ---------- planes and corners ---------- */

TEST_F(GeometryTest, PlaneNormalFollowsCornerOrder) {
  struct Case {
    std::vector<P3> corners;
    float normal[3];
    bool convex;
  };
  // Reversing the square gives -z. The triangle in x = 0 gives (0,1,0) × (0,0,1) = (1,0,0).
  const Case cases[] = {
      {kSquare, {0, 0, 1}, true},
      {{{0, 1, 0}, {1, 1, 0}, {1, 0, 0}, {0, 0, 0}}, {0, 0, -1}, true},
      /* an L shape: not convex, still facing +z */
      {{{0, 0, 2}, {2, 0, 2}, {2, 1, 2}, {1, 1, 2}, {1, 2, 2}, {0, 2, 2}}, {0, 0, 1}, false},
      {{{0, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {1, 0, 0}, true},
  };
  for (const Case &c : cases) {
    std::vector<int> idx;
    for (size_t i = 0; i < c.corners.size(); ++i) idx.push_back(static_cast<int>(i));
    VLgeometry *g = build(c.corners, {idx});
    ASSERT_NE(g, nullptr);
    const VLpoly *p = g->polys;
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(p->normal[k], c.normal[k], 1e-5);
    EXPECT_EQ((p->flags & VLPOLY_CONVEX) != 0, c.convex);
    const float first[3] = {c.corners[0].x, c.corners[0].y, c.corners[0].z};
    EXPECT_NEAR(p->plane, dot(p->normal, first), 1e-5);
    // Every polygon closed through this path carries both the created and toolkit bits.
    EXPECT_EQ(p->flags & (VLPOLY_CREATED | VLPOLY_TOOLKIT), VLPOLY_CREATED | VLPOLY_TOOLKIT);
    VLgeometry_delete(g);
  }
}

TEST_F(GeometryTest, CoincidentCornersAreDropped) {
  struct Case {
    std::vector<P3> corners;
    int remaining;
    bool degenerate;
  };
  const float e = 5e-6f;  /* below the 1e-5 corner tolerance */
  // Coincident neighbours are dropped, including the last against the first. A polygon left with
  // fewer than three corners still closes but is marked degenerate.
  const Case cases[] = {
      {{{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 1, 0}}, 3, false},
      {{{0, 0, 0}, {1, 0, 0}, {1 + e, e, 0}, {1, 1, 0}, {0, 1, 0}}, 4, false},
      {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}}, 3, false},  /* around the ring */
      {{{0, 0, 0}, {1, 0, 0}, {1, 0, 0}}, 2, true},
      {{{2, 2, 2}, {2, 2, 2}, {2, 2, 2}}, 1, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.remaining);
    VLgeometry *g = VLgeometry_begin();
    VLpoly *p = VLpoly_new(g);
    for (const P3 &q : c.corners) {
      float a[3] = {q.x, q.y, q.z};
      VLpoly_addvertexptr(p, VLgeometry_newvertex(g, a));
    }
    ASSERT_TRUE(VLpoly_close(p));
    EXPECT_EQ(p->ncorners, c.remaining);
    int cells = 0;
    for (VLvertexref *r = p->vertices; r; r = r->next) ++cells;
    EXPECT_EQ(cells, c.remaining);
    EXPECT_EQ((p->flags2 & VLPOLY_DEGENERATE) != 0, c.degenerate);
    VLgeometry_delete(g);
  }
}

TEST_F(GeometryTest, CornerBitsReportNormalsAndColours) {
  VLgeometry *g = VLgeometry_begin();
  VLvertex *v[3];
  for (int i = 0; i < 3; ++i) {
    float q[3] = {static_cast<float>(i == 1), static_cast<float>(i == 2), 0};
    v[i] = VLgeometry_newvertex(g, q);
  }
  float n[3] = {0, 0, 1};
  VLvertex_setnormal(g, v[0], n);
  VLvertex_setnormal(g, v[1], n);
  v[2]->flags |= VLVERTEX_SMOOTH;
  for (VLvertex *w : v) EXPECT_TRUE(VLvertex_setrgb(g, w, 255, 0, 0));
  VLpoly *p = VLpoly_new(g);
  // Only the bit 4 of a new polygon's vertexflags is checked here.
  EXPECT_EQ(p->vertexflags, 4);
  for (int i = 0; i < 3; ++i) VLpoly_addvertex(p, i);
  ASSERT_TRUE(VLpoly_close(p));
  // v[2] has no normal of its own, only the smooth flag, yet the normals bit is set alongside the
  // colours bit.
  EXPECT_EQ(p->vertexflags, 4 | VLPOLY_VNORMALS | VLPOLY_VCOLOURS);
  // White occupies entry 0, so the first new colour, red, becomes entry 1.
  EXPECT_EQ(v[0]->colour, 1);  /* white is entry 0 */
  float zero[3] = {0, 0, 0};
  // A zero normal and a negative colour index are both refused.
  EXPECT_FALSE(VLvertex_setnormal(g, v[0], zero));
  EXPECT_FALSE(VLvertex_setcolorindex(g, v[0], -1));
  ASSERT_TRUE(VLgeometry_close(g));
  VLgeometry_delete(g);
}

/* ---------- geometry close ---------- */

TEST_F(GeometryTest, UnusedVerticesAreRemoved) {
  for (int verbose = 0; verbose < 2; ++verbose) {
    record_messages();
    // The removal message is only sent when verbose is on.
    VLuniverse_current()->settings->verbose = static_cast<uint8_t>(verbose);
    VLgeometry *g = build({{0, 0, 0}, {9, 9, 9}, {1, 0, 0}, {-9, -9, -9}, {0, 1, 0}}, {{0, 2, 4}});
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(vertex_count(g), 3);
    EXPECT_EQ(initial_count(g), 3);
    // The last remaining vertex is (0,1,0), the last used one.
    EXPECT_EQ(g->lastvertex->position[1], 1.0f);
    EXPECT_EQ(fired_count(VLM_GEOM_UNUSED_REMOVED), verbose);
    if (verbose) {
      EXPECT_EQ(fired()[0].text, "VLX Warning: 2 unused vertices were removed\n");
    }
    /* the bounds ignore the removed vertices */
    EXPECT_NEAR(g->halfextents[0], 0.5f, 1e-6);
    EXPECT_NEAR(g->centre[1], 0.5f, 1e-6);
    VLgeometry_delete(g);
  }
}

TEST_F(GeometryTest, TooFewVerticesDeleteTheGeometry) {
  /* a triangle over two distinct vertices leaves two vertices */
  VLgeometry *g = VLgeometry_begin();
  float a[3] = {0, 0, 0}, b[3] = {1, 0, 0};
  VLgeometry_newvertex(g, a);
  VLgeometry_newvertex(g, b);
  VLpoly *p = VLpoly_new(g);
  VLpoly_addvertex(p, 0);
  VLpoly_addvertex(p, 1);
  VLpoly_addvertex(p, 0);
  // The repeated first corner is dropped around the ring, leaving a degenerate two-corner polygon
  // that still closes.
  ASSERT_TRUE(VLpoly_close(p));
  EXPECT_FALSE(VLgeometry_close(g));
  EXPECT_EQ(fired_count(VLM_GEOM_TOO_FEW), 1);
  EXPECT_EQ(_VLgeom().open, nullptr);
  ASSERT_NE(VLmtable_first(), nullptr);
  // The table stays listed but has no users once the geometry is gone.
  EXPECT_EQ(VLmtable_first()->users, nullptr);  /* the deleted geometry left its table */
  /* a geometry without polygons is deleted too */
  EXPECT_EQ(build({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {}), nullptr);
  EXPECT_EQ(fired_count(VLM_GEOM_TOO_FEW), 2);
}

TEST_F(GeometryTest, SmoothNormalsAverageAndCancel) {
  /* two faces of a roof: the shared edge gets the mean of their normals */
  VLgeometry *roof = build({{0, 0, 0}, {0, 0, 1}, {1, 1, 0}, {1, 1, 1}, {2, 0, 0}, {2, 0, 1}},
                           {{0, 2, 3, 1}, {2, 4, 5, 3}}, true);
  ASSERT_NE(roof, nullptr);
  // The third vertex, (1,1,0), is on the ridge shared by both faces.
  const VLvertex *ridge = roof->vertices->next->next;
  ASSERT_NE(ridge->normal, nullptr);
  EXPECT_NEAR(ridge->normal[0], 0.0f, 1e-5);
  EXPECT_NEAR(fabsf(ridge->normal[1]), 1.0f, 1e-5);
  // Averaging clears the smooth flag.
  EXPECT_EQ(ridge->flags & VLVERTEX_SMOOTH, 0);
  const VLvertex *edge = roof->vertices;
  // Vertex 0 touches one face only and keeps that face's normal, |x| = 1/√2.
  EXPECT_NEAR(fabsf(edge->normal[0]), 0.70710677f, 1e-5);
  VLgeometry_delete(roof);

  /* the same triangle both ways round: the normals cancel */
  VLgeometry *g = build({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}, {0, 2, 1}}, true);
  ASSERT_NE(g, nullptr);
  for (const VLvertex *v = g->vertices; v; v = v->next) {
    ASSERT_NE(v->normal, nullptr);
    EXPECT_EQ(v->normal[0], 1.0f);
    EXPECT_EQ(v->normal[1], 0.0f);
    EXPECT_EQ(v->normal[2], 0.0f);
  }
  VLgeometry_delete(g);
}

/* ---------- primitives ---------- */

TEST_F(GeometryTest, SphereCountsAndBounds) {
  struct Case {
    int m, n, vertices, polys, triangles;
  };
  // With m bands and n segments: vertices 2 + (m - 1)n, polygons mn, and triangles 2n at the two
  // caps, e.g. m = 3, n = 4 gives 10, 12 and 8.
  const Case cases[] = {{2, 3, 5, 6, 6}, {8, 16, 114, 128, 32}, {3, 4, 10, 12, 8}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.vertices);
    // Here the fourth argument is two-sidedness and the fifth smooth normals, judging by the flat
    // case below.
    VLgeometry *g = VLgeometry_newsphere(2.0f, c.m, c.n, false, true);
    ASSERT_NE(g, nullptr);
    EXPECT_STREQ(g->name, "sphere");
    EXPECT_EQ(vertex_count(g), c.vertices);
    EXPECT_EQ(poly_count(g), c.polys);
    EXPECT_EQ(g->npolys, c.polys);
    int triangles = 0;
    for (const VLpoly *p = g->polys; p; p = p->next) triangles += p->ncorners == 3;
    EXPECT_EQ(triangles, c.triangles);
    expect_outward(g);
    // The poles lie on y, so the y half-extent equals the radius 2.
    EXPECT_NEAR(g->halfextents[1], 2.0f, 1e-5);
    EXPECT_NEAR(g->centre[1], 0.0f, 1e-5);
    /* smooth normals point outwards from the centre */
    for (const VLvertex *v = g->vertices; v; v = v->next) {
      ASSERT_NE(v->normal, nullptr);
      // Dividing by the radius 2 makes this the cosine between normal and position; above 0.9
      // means nearly radial.
      EXPECT_GT(dot(v->normal, v->position) / 2.0f, 0.9f);
    }
    VLgeometry_delete(g);
  }
  // Too few bands or segments, too small a radius and too many parts are all refused.
  EXPECT_EQ(VLgeometry_newsphere(1, 1, 3, false, false), nullptr);
  EXPECT_EQ(VLgeometry_newsphere(1, 2, 2, false, false), nullptr);
  EXPECT_EQ(VLgeometry_newsphere(0.001f, 8, 8, false, false), nullptr);
  EXPECT_EQ(VLgeometry_newsphere(1, 1 << 20, 1 << 20, false, false), nullptr);
  VLgeometry *flat = VLgeometry_newsphere(1, 2, 3, true, false);
  ASSERT_NE(flat, nullptr);
  EXPECT_EQ(flat->vertices->normal, nullptr);
  EXPECT_NE(flat->polys->flags & VLPOLY_TWOSIDED, 0);
  VLgeometry_delete(flat);
}

TEST_F(GeometryTest, BlockBoundsAndFaces) {
  VLgeometry *g = VLgeometry_newblock(1, 2, 3, false);
  ASSERT_NE(g, nullptr);
  EXPECT_STREQ(g->name, "block");
  EXPECT_EQ(vertex_count(g), 8);
  EXPECT_EQ(g->npolys, 6);
  const float half[3] = {0.5f, 1, 1.5f};
  float extents[3], mid[3];
  ASSERT_TRUE(VLgeometry_getextents(g, extents));
  ASSERT_TRUE(VLgeometry_getmidpoint(g, mid));
  for (int k = 0; k < 3; ++k) {
    EXPECT_FLOAT_EQ(g->halfextents[k], half[k]);
    EXPECT_FLOAT_EQ(extents[k], 2 * half[k]);
    EXPECT_FLOAT_EQ(mid[k], 0.0f);
  }
  // Half-extents 0.5, 1 and 1.5 give a radius of sqrt(0.25 + 1 + 2.25) = sqrt(3.5).
  EXPECT_FLOAT_EQ(g->radius, sqrtf(3.5f));
  EXPECT_EQ(g->vertices->position[0], 0.5f);  /* vertex 0 is (+,+,+) */
  EXPECT_EQ(g->lastvertex->position[2], -1.5f);
  expect_outward(g);
  for (const VLpoly *p = g->polys; p; p = p->next) {
    EXPECT_EQ(p->ncorners, 4);
    EXPECT_NE(p->flags & VLPOLY_CONVEX, 0);
    EXPECT_EQ(p->flags & VLPOLY_TWOSIDED, 0);
  }
  VLgeometry_delete(g);
  // A 0.003 side is refused.
  EXPECT_EQ(VLgeometry_newblock(1, 0.003f, 1, false), nullptr);
  // A negative side is taken by magnitude, unlike the rectangle below.
  VLgeometry *two = VLgeometry_newblock(-1, 1, 1, true);
  ASSERT_NE(two, nullptr);  /* magnitudes count */
  EXPECT_NE(two->polys->flags & VLPOLY_TWOSIDED, 0);
  VLgeometry_delete(two);
}

TEST_F(GeometryTest, RectangleFacesMinusZ) {
  VLgeometry *g = VLgeometry_newrectangle(2, 4, false);
  ASSERT_NE(g, nullptr);
  EXPECT_STREQ(g->name, "rectangle");
  EXPECT_EQ(g->npolys, 1);
  EXPECT_NEAR(g->polys->normal[2], -1.0f, 1e-6);
  // Arguments 2 and 4 give half-extents of 2 in x and 1 in y.
  EXPECT_FLOAT_EQ(g->halfextents[0], 2.0f);
  EXPECT_FLOAT_EQ(g->halfextents[1], 1.0f);
  VLgeometry_delete(g);
  EXPECT_EQ(VLgeometry_newrectangle(-2, 4, false), nullptr);
  EXPECT_EQ(VLgeometry_newrectangle(2, 0, false), nullptr);
}

TEST_F(GeometryTest, PolyFromPointsLeavesNothingOnFailure) {
  VLgeometry *g = VLgeometry_begin();
  const float pts[] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
  // Fewer than 3 or more than 256 points are refused before any vertex is made.
  EXPECT_EQ(VLpoly_frompoints(g, pts, 2, false), nullptr);
  EXPECT_EQ(VLpoly_frompoints(g, pts, 257, false), nullptr);
  EXPECT_EQ(g->vertices, nullptr);
  EXPECT_EQ(_VLgeom().vcount, 0);
  VLpoly *p = VLpoly_frompoints(g, pts, 4, true);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->ncorners, 4);
  EXPECT_NE(p->flags & VLPOLY_TWOSIDED, 0);
  VLpoly_setbothsides(p, false);
  // Clearing both sides clears the two low flag bits.
  EXPECT_EQ(p->flags & 3, 0);
  EXPECT_EQ(_VLgeom().vcount, 4);
  ASSERT_TRUE(VLgeometry_close(g));
  EXPECT_EQ(VLpoly_frompoints(g, pts, 3, false), nullptr);  /* closed, not editing */
  VLgeometry_delete(g);
}

/* ---------- edits and whole-geometry operations ---------- */

TEST_F(GeometryTest, EditsRecomputePlanesAndBounds) {
  VLgeometry *g = build(kSquare, {{0, 1, 2, 3}});
  ASSERT_NE(g, nullptr);
  _VLrender_compile(g);   /* a real render cache, released by the edit */
  ASSERT_NE(g->rendercache, nullptr);
  float q[3] = {0, 0, 0};
  // Positions only change between beginedit and endedit.
  EXPECT_FALSE(VLvertex_setposition(g, g->vertices, q));  /* not editing */
  EXPECT_FALSE(VLgeometry_endedit(g));
  ASSERT_TRUE(VLgeometry_beginedit(g));
  EXPECT_EQ(g->rendercache, nullptr);
  // An edit already in progress cannot be begun again.
  EXPECT_FALSE(VLgeometry_beginedit(g));
  /* lift the whole square to z = 3 */
  for (VLvertex *v = VLgeometry_getvertices(g); v; v = VLvertex_next(v)) {
    float p[3];
    VLvertex_getposition(g, v, p);
    p[2] = 3;
    EXPECT_TRUE(VLvertex_setposition(g, v, p));
    // Each moved vertex is flagged, and the geometry is marked modified.
    EXPECT_NE(v->flags & VLVERTEX_MOVED, 0);
  }
  EXPECT_EQ(g->modified, 1);
  ASSERT_TRUE(VLgeometry_endedit(g));
  EXPECT_EQ(g->editing, 0);
  EXPECT_EQ(g->modified, 0);
  EXPECT_FLOAT_EQ(g->centre[2], 3.0f);
  // endedit recomputes bounds and planes and clears the moved flags and modified.
  EXPECT_FLOAT_EQ(g->polys->plane, 3.0f);
  for (const VLvertex *v = g->vertices; v; v = v->next) EXPECT_EQ(v->flags & VLVERTEX_MOVED, 0);
  EXPECT_EQ(g->initialvertices->position[2], 0.0f);  /* the initial copy stays */

  /* a polygon added during an edit widens the bounds */
  ASSERT_TRUE(VLgeometry_beginedit(g));
  const float far[] = {0, 0, 10, 1, 0, 10, 0, 1, 10};
  ASSERT_NE(VLpoly_frompoints(g, far, 3, false), nullptr);
  ASSERT_TRUE(VLgeometry_endedit(g));
  // The bounds now span z from 3 to 10, so the centre is at 6.5.
  EXPECT_FLOAT_EQ(g->centre[2], 6.5f);
  EXPECT_EQ(g->npolys, 2);

  /* frozen: everything is refused */
  g->frozen = 1;
  EXPECT_FALSE(VLgeometry_beginedit(g));
  float n[3] = {0, 0, 1};
  EXPECT_FALSE(VLvertex_setnormal(g, g->vertices, n));
  EXPECT_FALSE(VLvertex_setrgb(g, g->vertices, 1, 2, 3));
  EXPECT_FALSE(VLpoly_setcolorindex(g->polys, 0));
  float offset[3] = {1, 0, 0};
  VLgeometry_translate(g, offset);
  // Translate leaves a frozen geometry where it was: the x centre stays 0.5.
  EXPECT_FLOAT_EQ(g->centre[0], 0.5f);
  g->frozen = 0;
  VLgeometry_delete(g);
}

TEST_F(GeometryTest, TranslateMovesEverything) {
  VLgeometry *g = VLgeometry_newblock(2, 2, 2, false);
  ASSERT_NE(g, nullptr);
  float offset[3] = {10, 0, -1};
  // Half-extent 1 per side, so vertex 0 at x = 1 moves to 11.
  VLgeometry_translate(g, offset);
  EXPECT_FLOAT_EQ(g->centre[0], 10.0f);
  EXPECT_FLOAT_EQ(g->centre[2], -1.0f);
  EXPECT_FLOAT_EQ(g->vertices->position[0], 11.0f);
  // Unlike an edit, translate moves the initial copy as well.
  EXPECT_FLOAT_EQ(g->initialvertices->position[0], 11.0f);
  expect_outward(g);  /* planes moved with it: checked against the corners */
  float zero[3] = {0, 0, 0};
  VLgeometry_translate(g, zero);
  EXPECT_FLOAT_EQ(g->centre[0], 10.0f);
  VLgeometry_delete(g);
}

TEST_F(GeometryTest, CopyIsIndependent) {
  VLgeometry *g = VLgeometry_newsphere(1, 4, 6, false, true);
  ASSERT_NE(g, nullptr);
  VLpoly_setrgb(g->polys, 255, 0, 0);
  VLgeometry *c = VLgeometry_copy(g);
  ASSERT_NE(c, nullptr);
  EXPECT_STREQ(c->name, "sphere");
  // The copy shares the material table but gets its own polygons, vertices and normal arrays, each
  // pointing back at the copy.
  EXPECT_EQ(c->mtable, g->mtable);
  EXPECT_EQ(c->npolys, g->npolys);
  EXPECT_EQ(poly_count(c), poly_count(g));
  EXPECT_EQ(vertex_count(c), vertex_count(g));
  EXPECT_EQ(initial_count(c), initial_count(g));
  EXPECT_EQ(c->radius, g->radius);
  EXPECT_EQ(c->refcount, 1);
  EXPECT_EQ(c->polys->colour, g->polys->colour);
  for (const VLpoly *p = c->polys; p; p = p->next) {
    EXPECT_EQ(p->geometry, c);
    for (const VLvertexref *r = p->vertices; r; r = r->next) EXPECT_TRUE(vertex_in(c, r->vertex));
  }
  EXPECT_NE(c->vertices->normal, g->vertices->normal);
  // The original is deleted first, so the copy must stand on its own.
  VLgeometry_delete(g);
  expect_outward(c);
  VLgeometry_delete(c);
}

TEST_F(GeometryTest, MergeMovesContentIntoTheFirst) {
  VLgeometry *a = VLgeometry_newblock(1, 1, 1, false);
  VLgeometry *b = VLgeometry_newblock(1, 1, 1, false);
  float offset[3] = {4, 0, 0};
  VLgeometry_translate(b, offset);
  VLgeometry *empty = VLgeometry_newrectangle(1, 1, false);
  /* strip the rectangle to a geometry without polygons */
  VLpoly *only = empty->polys;
  empty->polys = nullptr;
  empty->npolys = 0;
  // VLpoly_delete refuses a closed polygon, so it is freed directly instead.
  VLpoly_delete(only);  /* refused: a closed polygon */
  _VLpoly_free(only);
  // A linked chain of cells in which b appears twice and the empty geometry once.
  VLgeomcell cells[4] = {{a, &cells[1]}, {b, &cells[2]}, {empty, &cells[3]}, {b, nullptr}};
  VLgeometry_merge(cells);
  EXPECT_EQ(cells[0].geometry, a);
  EXPECT_EQ(cells[1].geometry, nullptr);
  EXPECT_EQ(cells[2].geometry, nullptr);
  EXPECT_EQ(cells[3].geometry, nullptr);
  // 6 + 6 polygons and 8 + 8 vertices: the repeated b adds nothing and the empty geometry adds
  // none.
  EXPECT_EQ(a->npolys, 12);
  EXPECT_EQ(poly_count(a), 12);
  EXPECT_EQ(vertex_count(a), 16);
  EXPECT_EQ(initial_count(a), 16);
  for (const VLpoly *p = a->polys; p; p = p->next) EXPECT_EQ(p->geometry, a);
  EXPECT_FLOAT_EQ(a->centre[0], 2.0f);  /* bounds cover both blocks */
  // a spans x -0.5 to 0.5 and b 3.5 to 4.5, so the centre is 2 and the half-extent 2.5.
  EXPECT_FLOAT_EQ(a->halfextents[0], 2.5f);
  /* appending after the merge uses the right tail */
  EXPECT_EQ(a->lastvertex->next, nullptr);
  EXPECT_TRUE(vertex_in(a, a->lastvertex));
  VLgeometry_delete(a);
}

/* ---------- delete and nodes ---------- */

namespace {
// Counts calls to the geometry's delete callback.
int g_deleted = 0;
void count_delete(VLgeometry *) { ++g_deleted; }
}  // namespace

TEST_F(GeometryTest, DeleteCountsReferences) {
  VLgeometry *g = VLgeometry_newblock(1, 1, 1, false);
  VLmtable *t = g->mtable;
  g->deletefn = count_delete;
  g_deleted = 0;
  g->refcount = 3;
  // Each delete drops one reference and returns how many are left. The callback and the release
  // from the table happen only at 0.
  EXPECT_EQ(VLgeometry_delete(g), 2);
  EXPECT_EQ(VLgeometry_delete(g), 1);
  EXPECT_EQ(g_deleted, 0);
  EXPECT_NE(t->users, nullptr);
  EXPECT_EQ(VLgeometry_delete(g), 0);
  EXPECT_EQ(g_deleted, 1);
  EXPECT_EQ(t->users, nullptr);
  // A null geometry gives -1.
  EXPECT_EQ(VLgeometry_delete(nullptr), -1);
}

TEST_F(GeometryTest, GeometryAndNodeGoTogether) {
  VLgeometry *g = VLgeometry_newblock(1, 1, 1, false);
  VLnode *parent = VLgroupnode_new(nullptr);
  ASSERT_NE(parent, nullptr);
  VLnode *node = VLgeometrynode_new(parent, g);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(g->node, node);
  // CHANGED is cleared first, so only the translate can set it again.
  node->flags &= static_cast<uint8_t>(~VLNODEFLAG_CHANGED);
  float offset[3] = {1, 0, 0};
  VLgeometry_translate(g, offset);
  EXPECT_NE(node->flags & VLNODEFLAG_CHANGED, 0);
  /* deleting the geometry deletes its node */
  EXPECT_EQ(VLgeometry_delete(g), 0);
  // The geometry's node is removed from its parent with it.
  EXPECT_EQ(VLnode_numchildren(parent), 0);
  /* deleting the node deletes its geometry (checked by the leak checker) */
  VLgeometry *h = VLgeometry_newsphere(1, 3, 4, false, false);
  VLnode *hn = VLgeometrynode_new(parent, h);
  ASSERT_NE(hn, nullptr);
  EXPECT_TRUE(VLnode_delete(hn));
  EXPECT_EQ(VLnode_numchildren(parent), 0);
  VLnode_delete(parent);
}
