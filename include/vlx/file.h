/* Model files: the file-type codes that the first bytes of a file select,
 * the search for a file along a ";"-separated list of directories in an
 * environment variable (VLMODELS for models, VLIMAGES for images), and the
 * options record that every model reader takes. Found names are kept in
 * one buffer, valid until the next search. */
#ifndef VLX_FILE_H
#define VLX_FILE_H

#include <stddef.h>

struct VLnode;
struct VLportal;

/* File type codes (VLfile_type). 3 and 10 are never produced. */
enum {
  VLFILE_NONE = 0,       /* the file does not open */
  VLFILE_DXF = 1,
  VLFILE_NFF = 2,        /* neutral file format, text */
  VLFILE_OBJ = 4,        /* Wavefront OBJ: anything not recognised */
  VLFILE_3DG1 = 5,
  VLFILE_OLDBIN1 = 6,    /* old binary formats, refused */
  VLFILE_OLDBIN2 = 7,
  VLFILE_FLT = 8,        /* OpenFlight */
  VLFILE_3DS = 9,
  VLFILE_BNFF = 11,      /* neutral file format, binary */
  VLFILE_SLP = 12,
  VLFILE_MAT = 13,       /* material table file: not a scene */
  VLFILE_VRML = 14,
  VLFILE_LIGHTS = 15
};

/* The type of the file at path from its first 8 bytes (carriage returns
 * dropped), compared with the known prefixes in a fixed order;
 * VLFILE_NONE when it does not open. */
int VLfile_type(const char *path);
/* The type of a file's first bytes (at most 8 are looked at). */
int VLfile_typeofbytes(const void *head, int n);
/* A short name of a type code ("neutral file format (text)"). */
const char *VLfile_typename(int type);
/* The name itself when it opens, else the first directory of the list in
 * the environment variable envname where "directory/name" opens; null when
 * none does or the variable is unset. */
const char *VLfile_search(const char *name, const char *envname);
/* VLfile_search along VLMODELS, then, for a name without an extension,
 * with ".nff" appended; null for a null or empty name. */
const char *VLfile_findmodel(const char *name);

/* --- the model readers' options ---
 * Every model reader has one core, VL<format>_readbytes(bytes, size,
 * options), over bytes already in memory; its file and URL entries only
 * fetch the bytes and call it. Geometry formats give a list of geometries
 * (VLgeomcell, release the cells with free()), tree formats (VRML,
 * OpenFlight) a subtree; both give null after warnings. */

/* The view a file names: position (not scaled) and orientation
 * quaternion (x, y, z, w). */
struct VLview {
  float position[3];
  float orientation[4];
};

/* Serves the bytes of a file that a model names (a VRML inline, an
 * OpenFlight external reference or texture attribute file) from the caller
 * instead of the file system or the network: true with a buffer allocated
 * with malloc (the reader releases it with free()) in *data and its size
 * in *size; false when there is no such file. */
typedef bool (*VLfetchfn)(void *user, const char *name, char **data, size_t *size);

/* What a model reader is told. A record of zeros (or a null pointer) asks
 * for the defaults; each field says which formats read it. */
struct VLloadoptions {
  const char *name;     /* every format: names the file in messages and is the
                           base of the relative names it holds (null: "") */
  float scale;          /* geometry formats: vertex coordinates are multiplied
                           by it (0: 1) */
  bool merge;           /* neutral file, DXF, 3D Studio: merge the geometries
                           into one (neutral file: unless "distinct") */
  VLview *view;         /* neutral file, DXF: filled with the file's view
                           (defaults first) when not null */
  VLportal **portals;   /* neutral file: not null: portal polygons ("-name")
                           become portal records of the universe and
                           *portals the first one made (null if none) */
  long maxpolygons;     /* DXF: most polygons the drawing may make, INSERT
                           copies included (0: VLDXF_MAXPOLYGONS) */
  long maxcopies;       /* VRML: most nodes, vertices and polygons that USE
                           copies may make in one file (0: VLVRML_MAXCOPIES) */
  bool noinlines;       /* VRML: Inline nodes are made but not loaded */
  bool longids;         /* OpenFlight: name groups by their long ID records */
  VLnode *parent;       /* VRML: the subtree goes under it (null: the orphan
                           holder); OpenFlight: always the orphan holder */
  VLfetchfn fetch;      /* tree formats: serves the files the model names
                           (null: the file system and, for VRML, the network) */
  void *user;           /* handed to fetch */
};

#endif
