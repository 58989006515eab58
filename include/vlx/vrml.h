/* VRML 1.0 worlds, local files or "http://" URLs, turned into a subtree of
 * the scene graph while they are parsed: Separators, Groups, Switches,
 * LODs, transforms, lights, cameras (viewpoints), anchors, inlines
 * (fetched after the file that names them), indexed face sets and the
 * primitive shapes with their materials (material tables) and textures.
 * A syntax error abandons the file: everything built from it is removed.
 * One file is read at a time. */
#ifndef VLX_VRML_H
#define VLX_VRML_H

#include <stddef.h>

#include "vlx/file.h"  /* VLloadoptions */

struct VLnode;

/* Most nodes, vertices and polygons that one file's USE copies (made
 * under another material) may add up to: about a second of copying and
 * 150 MB at worst; a file that needs more is refused. */
enum { VLVRML_MAXCOPIES = 1 << 20 };
/* Largest nesting of nodes in one file; a deeper file is refused. */
enum { VLVRML_MAXDEPTH = 1000 };
/* Deepest chain of inline files, and most inline files of one load. */
enum { VLVRML_MAXINLINEDEPTH = 16, VLVRML_MAXINLINES = 4096 };

/* Loads the VRML 1.0 file at path (or the "http://" URL) under parent
 * (null: the orphan holder). base is the path that relative names in the
 * file are resolved against (normally path itself); material is the
 * material-table node current at the start (null: none). The top node
 * built, or null after a warning ("Could not open %s", "Invalid VRML
 * File (%s)", a syntax error). */
VLnode *VLvrml_load(VLnode *parent, const char *path, const char *base, VLnode *material);

/* The same over a file already in memory. The options (vlx/file.h; may be
 * null) give the parent, the name (in messages, and the base of relative
 * names), the callback that serves the files and URLs the world names
 * (null: they are opened directly), whether inlines are loaded and the
 * copy limit. */
VLnode *VLvrml_readbytes(const void *bytes, size_t size, const VLloadoptions *options);

#endif
