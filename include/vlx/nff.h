/* The neutral file format, the toolkit's own model format, in its text
 * form (magic word "nff" or "vy") and its binary form (magic "bnff",
 * big-endian numbers). A file holds an optional view and named geometries
 * with vertices (normal, texture coordinates, colour or material index)
 * and polygons (material, two-sidedness, texture and its placement, portal
 * and identifier tags). Each reader has a core over bytes already read (no
 * file system) and file entry points that only fetch the bytes. Every
 * problem is a warning; a bad geometry ends the reading and the geometries
 * before it are kept. One file is read at a time. */
#ifndef VLX_NFF_H
#define VLX_NFF_H

#include <stddef.h>
#include <stdio.h>

#include "vlx/file.h"  /* VLloadoptions, VLview */

struct VLgeomcell;
struct VLnodecell;
struct VLportal;

/* --- readers: a list of geometries (VLgeomcell, release the cells with
 *     free()), or null after warnings. The options (vlx/file.h) give the
 *     name, scale, merging, the view to fill and the portal list --- */
/* Text form over size bytes. */
VLgeomcell *VLnff_readbytes(const void *bytes, size_t size, const VLloadoptions *options);
/* Binary form over size bytes, starting at the magic. */
VLgeomcell *VLbnff_readbytes(const void *bytes, size_t size, const VLloadoptions *options);
/* The text form from stream (from its position; left open), or from the
 * file at path when stream is null. */
VLgeomcell *VLnff_read(FILE *stream, const char *path, VLview *view, float scale, bool merge,
                       VLportal **portals);
/* The binary form from stream (required, positioned at the magic). */
VLgeomcell *VLbnff_read(FILE *stream, const char *path, VLview *view, float scale, bool merge,
                        VLportal **portals);

/* --- loaders: one Geometry node per geometry (under the orphan holder;
 *     movable when flag is non-zero), named after it; the list of nodes in
 *     reverse order of the geometries (release the cells with free()) --- */
VLnodecell *VLnff_load(FILE *stream, const char *path, VLview *view, float scale, bool merge,
                       VLportal **portals, int flag);
VLnodecell *VLbnff_load(FILE *stream, const char *path, VLview *view, float scale, bool merge,
                        VLportal **portals, int flag);

#endif
