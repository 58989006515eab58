/* Lists of geometries (VLgeomcell) as the model readers hand them back:
 * made from the geometries in order, and merged into the first. */
#ifndef VLX_GEOMETRY_CELLS_H
#define VLX_GEOMETRY_CELLS_H

#include <stddef.h>

struct VLgeometry;
struct VLgeomcell;

/* Appends a cell for g at *tail and moves tail to the new cell's link. */
void _VLgeomcells_append(VLgeomcell **&tail, VLgeometry *g);
/* A list of the n geometries in order; null when n is 0. */
VLgeomcell *_VLgeomcells_make(VLgeometry *const *geometries, size_t n);
/* Merges every geometry of the list into the first (VLgeometry_merge) and
 * frees the other cells; a list of one or none is left as it is. */
void _VLgeomcells_merge(VLgeomcell *head);

#endif
