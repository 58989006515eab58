/* Small model files in every format: see model_files.h. */
#include "support/model_files.h"

#include "support/flt_writer.h"
#include "support/nff_writer.h"
#include "support/tds_writer.h"
#include "vlx/file.h"

namespace {

// One geometry named "tri" with a polygon over vertices 0, 1 and 2; binary chooses the writer's
// binary form over its text form.
std::string nff_triangle(bool binary) {
  NffGeometry g;
  g.name = "tri";
  const float corners[3][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  for (const auto &c : corners) {
    NffVertex v;
    for (int k = 0; k < 3; ++k) v.p[k] = c[k];
    g.vertices.push_back(v);
  }
  NffPolygon p;
  p.indices = {0, 1, 2};
  g.polygons = {p};
  NffModel m;
  m.geometries = {g};
  return binary ? nff_binary(m) : nff_text(m);
}

/* One 3DFACE whose fourth corner repeats the third, as drawing programs
 * write triangles. */
std::string dxf_triangle(void) {
  std::string s = "  0\nSECTION\n  2\nENTITIES\n  0\n3DFACE\n  8\n0\n";
  const char *corners[4][3] = {{"0", "0", "0"}, {"1", "0", "0"}, {"0", "1", "0"}, {"0", "1", "0"}};
  for (int i = 0; i < 4; ++i)
    for (int k = 0; k < 3; ++k)
      s += " " + std::to_string(10 * (k + 1) + i) + "\n" + corners[i][k] + "\n";
  return s + "  0\nENDSEC\n  0\nEOF\n";
}

std::string tds_triangle(void) {
  TdsMesh m;
  m.name = "tri";
  // Points are flat x, y, z triples, and faces are index triples into them.
  m.points = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  m.faces = {0, 1, 2};
  TdsModel model;
  model.meshes = {m};
  return tds_file(model);
}

}  // namespace

// Every case except FLT yields the same single triangle; types with no case get an empty string.
std::string model_file(int type) {
  switch (type) {
    case VLFILE_NFF: return nff_triangle(false);
    case VLFILE_BNFF: return nff_triangle(true);
    case VLFILE_DXF: return dxf_triangle();
    case VLFILE_OBJ: return "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
    case VLFILE_3DG1: return "3DG1\n3\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2 1\n";
    case VLFILE_SLP:
      return "solid tri\nfacet\n  outer loop\n    vertex 0 0 0\n    vertex 1 0 0\n"
             "    vertex 0 1 0\n  endloop\nendfacet\nendsolid tri\n";
    case VLFILE_3DS: return tds_triangle();
    case VLFILE_VRML:
      return "#VRML V1.0 ascii\nSeparator { Coordinate3 { point [ 0 0 0, 1 0 0, 0 1 0 ] }"
             " IndexedFaceSet { coordIndex [ 0, 1, 2, -1 ] } }\n";
    // OpenFlight gives the writer's sample database instead of a triangle.
    case VLFILE_FLT: return flt_sample();
    default: return "";
  }
}
