/* The model readers as scene loading (VLnode_load, VLgeometry_load) and
 * universe loading find them: one table, one entry per file type that a
 * reader reads. The scene family only declares the table's shape; the
 * models family, which sits above it, defines the table (models/readers.cpp),
 * so no scene code includes a reader. */
#ifndef VLX_SCENE_READERS_H
#define VLX_SCENE_READERS_H

#include <stddef.h>
#include <stdio.h>

struct VLgeomcell;
struct VLloadoptions;
struct VLnode;

struct VLmodelreader {
  int type;                 /* VLFILE_* */
  const char *format;       /* named in messages */
  /* Geometry formats: the core over bytes, and the entry over an open
   * stream (from its position; left open), which reads it in blocks where
   * the format allows; null for a tree format. */
  VLgeomcell *(*bytes)(const void *bytes, size_t size, const VLloadoptions *options);
  VLgeomcell *(*stream)(FILE *stream, const VLloadoptions *options);
  /* Tree formats: the core over bytes, and the entry over the file (or
   * URL) named by options->name, under options->parent where the format
   * honours it; null for a geometry format. */
  VLnode *(*treebytes)(const void *bytes, size_t size, const VLloadoptions *options);
  VLnode *(*treefile)(const VLloadoptions *options);
  bool merge;               /* loading merges the file's geometries into one */
  bool objects;             /* universe loading makes objects of its geometries */
};

/* The table (models/readers.cpp), and the entry of a file type or null. */
extern const VLmodelreader _VLmodel_readers[];
extern const size_t _VLmodel_nreaders;
const VLmodelreader *_VLmodel_reader(int type);

#endif
