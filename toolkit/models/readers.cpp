/* The table of model readers that scene and universe loading dispatch
 * through (its shape: scene/readers.h). Each stream entry adapts a
 * format's file entry to the shared options record. */
#include "scene/readers.h"

#include "geometry/cells.h"
#include "vlx/3ds.h"
#include "vlx/dxf.h"
#include "vlx/file.h"
#include "vlx/flt.h"
#include "vlx/geometry.h"
#include "vlx/nff.h"
#include "vlx/obj.h"
#include "vlx/slp.h"
#include "vlx/vrml.h"

namespace {

VLgeomcell *nff_stream(FILE *s, const VLloadoptions *o) {
  return VLnff_read(s, o->name, o->view, o->scale, o->merge, o->portals);
}

VLgeomcell *bnff_stream(FILE *s, const VLloadoptions *o) {
  return VLbnff_read(s, o->name, o->view, o->scale, o->merge, o->portals);
}

VLgeomcell *dxf_stream(FILE *s, const VLloadoptions *o) {
  return VLdxf_read(s, o->name, o->view, o->scale, o->merge);
}

VLgeomcell *tds_stream(FILE *s, const VLloadoptions *o) {
  return _VL3ds_read_geometries(s, o->name, o->scale, o->merge);
}

VLgeomcell *slp_stream(FILE *s, const VLloadoptions *o) {
  return VLslp_read_geometries(s, o->name, o->scale, 0);
}

/* The one-geometry formats give a list of one. */
VLgeomcell *obj_stream(FILE *s, const VLloadoptions *o) {
  VLgeometry *g = VLobj_read(s, o->name, o->scale);
  return _VLgeomcells_make(&g, g ? 1 : 0);
}

VLgeomcell *g1_stream(FILE *s, const VLloadoptions *o) {
  VLgeometry *g = VL3dg1_read(s, o->name, o->scale);
  return _VLgeomcells_make(&g, g ? 1 : 0);
}

/* OpenFlight gives a subtree under the orphan holder; the loader attaches
 * it. */
VLnode *flt_file(const VLloadoptions *o) { return VLflt_load(o->name); }

/* A VRML world resolves its relative names against its own path. */
VLnode *vrml_file(const VLloadoptions *o) {
  return VLvrml_load(o->parent, o->name, o->name, nullptr);
}

}  // namespace

const VLmodelreader _VLmodel_readers[] = {
    {VLFILE_DXF, "DXF", VLdxf_readbytes, dxf_stream, nullptr, nullptr, true, false},
    {VLFILE_NFF, "neutral file", VLnff_readbytes, nff_stream, nullptr, nullptr, true, false},
    {VLFILE_OBJ, "Wavefront OBJ", VLobj_readbytes, obj_stream, nullptr, nullptr, false, false},
    {VLFILE_3DG1, "3DG1", VL3dg1_readbytes, g1_stream, nullptr, nullptr, false, false},
    {VLFILE_3DS, "3D Studio", VL3ds_readbytes, tds_stream, nullptr, nullptr, false, false},
    {VLFILE_BNFF, "binary neutral file", VLbnff_readbytes, bnff_stream, nullptr, nullptr, true,
     false},
    {VLFILE_SLP, "SLP", VLslp_readbytes, slp_stream, nullptr, nullptr, false, true},
    {VLFILE_FLT, "OpenFlight", nullptr, nullptr, VLflt_readbytes, flt_file, false, false},
    {VLFILE_VRML, "VRML", nullptr, nullptr, VLvrml_readbytes, vrml_file, false, false},
};

const size_t _VLmodel_nreaders = sizeof _VLmodel_readers / sizeof _VLmodel_readers[0];

const VLmodelreader *_VLmodel_reader(int type) {
  for (size_t i = 0; i < _VLmodel_nreaders; ++i)
    if (_VLmodel_readers[i].type == type) return &_VLmodel_readers[i];
  return nullptr;
}
