/* Geometry lists: see cells.h. */
#include "geometry/cells.h"

#include <stdlib.h>

#include "vlx/diag.h"
#include "vlx/geometry.h"

// Taking tail by reference lets _VLgeomcells_make append each cell in constant time. The new cell
// always ends the list.
void _VLgeomcells_append(VLgeomcell **&tail, VLgeometry *g) {
  VLgeomcell *c = static_cast<VLgeomcell *>(VLmalloc(sizeof(VLgeomcell)));
  c->geometry = g;
  c->next = nullptr;
  *tail = c;
  tail = &c->next;
}

VLgeomcell *_VLgeomcells_make(VLgeometry *const *geometries, size_t n) {
  VLgeomcell *head = nullptr, **tail = &head;
  for (size_t i = 0; i < n; ++i) _VLgeomcells_append(tail, geometries[i]);
  return head;
}

void _VLgeomcells_merge(VLgeomcell *head) {
  if (!head || !head->next) return;
  VLgeometry_merge(head);
  // After the merge, the cells after the head are unlinked and freed one at a time until one cell
  // is left. Only the cells are freed here.
  while (head->next) {
    VLgeomcell *next = head->next->next;
    free(head->next);
    head->next = next;
  }
}
