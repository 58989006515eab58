/* A geometry list that a model reader gave, held for a test: the
 * geometries and cells are deleted when it is replaced or goes. */
#ifndef VLX_TESTS_SUPPORT_GEOMETRY_LIST_H
#define VLX_TESTS_SUPPORT_GEOMETRY_LIST_H

#include <stdlib.h>

#include "vlx/geometry.h"

struct GeometryList {
  VLgeomcell *list = nullptr;

  GeometryList() = default;
  GeometryList(const GeometryList &) = delete;
  GeometryList &operator=(const GeometryList &) = delete;
  ~GeometryList() { clear(); }

  /* Holds a new list (the one held before is deleted first) and gives it. */
  VLgeomcell *hold(VLgeomcell *l) {
    clear();
    list = l;
    return list;
  }
  void clear(void) {
    while (list) {
      VLgeomcell *next = list->next;
      if (list->geometry) VLgeometry_delete(list->geometry);
      free(list);
      list = next;
    }
  }
  int count(void) const {
    int n = 0;
    for (VLgeomcell *c = list; c; c = c->next) ++n;
    return n;
  }
  VLgeometry *first(void) const { return list ? list->geometry : nullptr; }
};

#endif
