/* Closing a geometry: the vertex table goes, unused vertices are removed,
 * smooth vertex normals are accumulated from the polygon normals, planes
 * and bounds are computed and the vertex list is copied into the initial
 * vertices. Every step is one pass over the vertices or the corners. */
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "core/messages.h"
#include "geometry/internal.h"
#include "geometry/state.h"
#include "vlx/diag.h"
#include "vlx/geometry.h"
#include "vlx/records.h"

// This is false when there is no current universe or no settings.
static bool verbose(void) {
  VLuniverse *u = VLuniverse_current();
  return u && u->settings && u->settings->verbose;
}

// Frees every vertex from v to the end of the chain, along with each normal; a null v does
// nothing.
void _VLvertex_freelist(VLvertex *v) {
  while (v) {
    VLvertex *next = v->next;
    free(v->normal);
    free(v);
    v = next;
  }
}

// Copies every field, including the flags. The copy gets its own normal array, so freeing either
// vertex leaves the other intact, and next is cleared so the copy stands alone.
VLvertex *_VLvertex_copy(const VLvertex *v) {
  VLvertex *c = static_cast<VLvertex *>(VLmalloc(sizeof(VLvertex)));
  memcpy(c, v, sizeof *c);
  c->next = nullptr;
  if (v->normal) {
    c->normal = static_cast<float *>(VLmalloc(3 * sizeof(float)));
    memcpy(c->normal, v->normal, 3 * sizeof(float));
  }
  return c;
}

// Only the position and the normal are carried over; flags and every other field start at zero.
// *last receives the final copy, or null for an empty list.
VLvertex *_VLvertex_copylist(const VLvertex *v, VLvertex **last) {
  VLvertex *head = nullptr, *tail = nullptr;
  for (; v; v = v->next) {
    VLvertex *c = static_cast<VLvertex *>(VLmalloc(sizeof(VLvertex)));
    memset(c, 0, sizeof *c);
    memcpy(c->position, v->position, sizeof c->position);
    if (v->normal) {
      c->normal = static_cast<float *>(VLmalloc(3 * sizeof(float)));
      memcpy(c->normal, v->normal, 3 * sizeof(float));
    }
    if (tail)
      tail->next = c;
    else
      head = c;
    tail = c;
  }
  if (last) *last = tail;
  return head;
}

// Walking with a pointer to the link means removing the head vertex needs no special case.
// lastvertex is rebuilt as the last vertex kept, and it stays null if every vertex is removed.
int _VLgeometry_removeunused(VLgeometry *g) {
  int removed = 0;
  VLvertex **link = &g->vertices;
  g->lastvertex = nullptr;
  while (*link) {
    VLvertex *v = *link;
    if (v->flags & VLVERTEX_USED) {
      g->lastvertex = v;
      link = &v->next;
    } else {
      *link = v->next;
      free(v->normal);
      free(v);
      ++removed;
    }
  }
  return removed;
}

void _VLgeometry_bounds(VLgeometry *g) {
  float lo[3] = {1e38f, 1e38f, 1e38f}, hi[3] = {-1e38f, -1e38f, -1e38f};
  for (const VLvertex *v = g->vertices; v; v = v->next)
    for (int k = 0; k < 3; ++k) {
      if (v->position[k] < lo[k]) lo[k] = v->position[k];
      if (v->position[k] > hi[k]) hi[k] = v->position[k];
    }
  // A geometry with no vertices gets zero bounds instead of the sentinel values.
  if (!g->vertices) lo[0] = lo[1] = lo[2] = hi[0] = hi[1] = hi[2] = 0.0f;
  // The radius is the length of the half-extent vector. For a box from (0,0,0) to (2,2,1), the
  // half-extents are (1,1,0.5) and the radius is sqrt(2.25) = 1.5.
  float r2 = 0.0f;
  for (int k = 0; k < 3; ++k) {
    g->halfextents[k] = (hi[k] - lo[k]) * 0.5f;
    g->centre[k] = (hi[k] + lo[k]) * 0.5f;
    r2 += g->halfextents[k] * g->halfextents[k];
  }
  g->radius = sqrtf(r2);
}

static void remove_unused(VLgeometry *g) {
  int removed = _VLgeometry_removeunused(g);
  if (removed && verbose()) VLMSG(GEOM_UNUSED_REMOVED, removed);
}

void VLgeometry_cleanvertices(VLgeometry *g, bool recount) {
  if (!g || g->frozen) return;
  // Only polygons in g->polys, which are the closed ones, mark vertices again. A vertex reached
  // only by an unclosed polygon is therefore removed.
  if (recount) {
    for (VLvertex *v = g->vertices; v; v = v->next) v->flags &= static_cast<uint8_t>(~VLVERTEX_USED);
    for (VLpoly *p = g->polys; p; p = p->next)
      for (VLvertexref *r = p->vertices; r; r = r->next) r->vertex->flags |= VLVERTEX_USED;
  }
  remove_unused(g);
  _VLgeometry_dropcache(g);
}

/* Adds every polygon's normal to its smooth corners, then recomputes the
 * polygon's plane (splitting what is not planar). */
static void accumulate_normals(VLgeometry *g) {
  // The sums are not normalised here. A smooth vertex shared by three polygons gets the sum of
  // their three normals.
  for (VLpoly *p = g->polys; p; p = p->next) {
    for (VLvertexref *r = p->vertices; r; r = r->next) {
      VLvertex *v = r->vertex;
      if (!(v->flags & VLVERTEX_SMOOTH)) continue;
      if (!v->normal) {
        v->normal = static_cast<float *>(VLmalloc(3 * sizeof(float)));
        v->normal[0] = v->normal[1] = v->normal[2] = 0.0f;
      }
      for (int k = 0; k < 3; ++k) v->normal[k] += p->normal[k];
    }
    // The plane is recomputed only after this polygon's normal has been added to its corners.
    _VLpoly_replan(g, p);
  }
}

static void normalise_smooth(VLgeometry *g) {
  for (VLvertex *v = g->vertices; v; v = v->next) {
    if (!(v->flags & VLVERTEX_SMOOTH)) continue;
    float *n = v->normal;
    float l2 = n[0] * n[0] + n[1] * n[1] + n[2] * n[2];
    // When the sum nearly cancels, as with two opposite faces, the normal is set to (1,0,0).
    if (l2 < 1e-6f) {
      n[0] = 1.0f, n[1] = 0.0f, n[2] = 0.0f;
    } else {
      float l = sqrtf(l2);
      n[0] /= l, n[1] /= l, n[2] /= l;
    }
    v->flags &= static_cast<uint8_t>(~VLVERTEX_SMOOTH);
  }
}

/* A smooth vertex that no polygon reached still needs a normal. */
static void ensure_smooth_normals(VLgeometry *g) {
  // This must run before normalise_smooth, which reads the normal of every smooth vertex without
  // checking for null.
  for (VLvertex *v = g->vertices; v; v = v->next)
    if ((v->flags & VLVERTEX_SMOOTH) && !v->normal) {
      v->normal = static_cast<float *>(VLmalloc(3 * sizeof(float)));
      v->normal[0] = v->normal[1] = v->normal[2] = 0.0f;
    }
}

static bool too_few_vertices(const VLgeometry *g) {
  int n = 0;
  // Counting stops at 3, so long lists are not walked to the end.
  for (const VLvertex *v = g->vertices; v && n < 3; v = v->next) ++n;
  return n < 3;
}

bool VLgeometry_close(VLgeometry *g) {
  if (!g || g != _VLgeom().open) {
    VLMSG(GEOM_CLOSE_NOT_OPEN);
    return false;
  }
  // Construction ends before any check: the vertex table is freed and no geometry is open, even
  // when closing fails.
  _VLgeometry_endconstruction();
  remove_unused(g);
  if (too_few_vertices(g)) {
    VLMSG(GEOM_TOO_FEW);
    // The count is set to 1 before VLgeometry_delete, whatever references were taken while
    // building.
    g->refcount = 1;
    VLgeometry_delete(g);
    return false;
  }
  accumulate_normals(g);
  ensure_smooth_normals(g);
  normalise_smooth(g);
  _VLgeometry_bounds(g);
  // Any earlier initial list is freed and replaced by a fresh copy, which holds positions and
  // normals only.
  _VLvertex_freelist(g->initialvertices);
  g->initialvertices = _VLvertex_copylist(g->vertices, nullptr);
  if (!g->name) g->name = VLstrdup("untitled");
  _VLgeometry_dropcache(g);
  return true;
}
