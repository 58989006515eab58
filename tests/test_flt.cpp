/* OpenFlight: units and scale, groups with matrices, levels of detail,
 * instances, external references (in a sub-folder, and ones that lead back
 * to a file being read), textures with attribute files, colours and
 * materials, subfaces, replication and switches, record lengths that stop
 * the walk, deep nesting, files cut at every offset or with flipped bytes,
 * VLnode_load and what vlxinfo prints. Fixtures are written by the tests. */
#include <gtest/gtest.h>

#include <math.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "support/scratch.h"
#include "support/load_options.h"
#include "support/served_files.h"
#include "support/flt_writer.h"
#include "support/image_fixtures.h"
#include "support/messages.h"
#include "support/nff_writer.h"
#include "support/process.h"
#include "vlx/file.h"
#include "vlx/flt.h"
#include "vlx/geometry.h"
#include "vlx/mtable.h"
#include "vlx/node.h"
#include "vlx/texture.h"
#include "vlx/universe.h"

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

namespace {

/* The vertex palette of a unit square at height z, and one face over it
 * inside an object: the usual body of a fixture. */
struct Square {
  // Handles returned by the writer for the four corners, in the order (0,0), (1,0), (1,1), (0,1),
  // ready to be passed to vertex_list.
  std::vector<int> corners;
};

// Writes the four corners between begin_vertices and end_vertices, all with normal +z. Texture
// coordinates equal the corner's x and y when uv is asked for, so corner (1,0) gets uv (1,0).
Square square_palette(FltWriter &w, double z, bool uv = false) {
  Square s;
  const double xy[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  float n[3] = {0, 0, 1};
  w.begin_vertices();
  for (auto &p : xy) {
    float t[2] = {float(p[0]), float(p[1])};
    // The coordinates are only passed when uv is set; otherwise the vertex is written without
    // them.
    s.corners.push_back(w.vertex(p[0], p[1], z, n, uv ? t : nullptr));
  }
  w.end_vertices();
  return s;
}

// Writes an object, one level down a face with the given fields, and one more level down the
// face's vertex list. The pushes and pops balance, so the caller's level is unchanged afterwards.
void square_object(FltWriter &w, const char *object, const Square &s,
                   const FltFaceFields &fields = FltFaceFields()) {
  w.object(object);
  w.push();
  w.face("f1", fields);
  w.push();
  w.vertex_list(s.corners);
  w.pop();
  w.pop();
}

/* A file with one group (and its matrix when asked) over one square. */
std::string group_file(int units, int16_t scale, bool withmatrix) {
  // The header's units and scale apply to everything below. The square sits at z = 2 in file
  // units, so the lowest z shows the conversion factor.
  FltWriter w;
  w.header("db", units, scale);
  Square s = square_palette(w, 2.0);
  w.push();
  w.group("g1");
  // The translation follows the group record before the push, which makes it the group's own
  // matrix rather than a child.
  if (withmatrix) w.translation(10, 20, 30);
  w.push();
  square_object(w, "o1", s);
  w.pop();
  w.pop();
  return w.bytes;
}

/* "Type name" per node, indented two blanks per level. */
void dump(VLnode *n, int depth, std::string &out) {
  // Indexed by node type; types without a name here, and any value from 10 up, print "?".
  static const char *const kTypes[] = {"?", "Xform", "Lod", "?", "Switch", "?", "Geometry",
                                       "?", "Group", "Separator"};
  int t = n->type;
  out += std::string(size_t(depth) * 2, ' ') + (t < 10 ? kTypes[t] : "?");
  // Unnamed nodes print the type alone, with no trailing blank.
  if (n->name) out += std::string(" ") + n->name;
  out += "\n";
  // Children are visited depth first, in their stored order, one indent level deeper.
  for (int i = 0; i < VLnode_numchildren(n); ++i) dump(VLnode_getchild(n, i), depth + 1, out);
}

std::string tree(VLnode *n) {
  std::string out;
  if (n) dump(n, 0, out);
  return out;
}

// Returns the first geometry met in a depth-first walk, or null for a null tree or one without any
// geometry.
VLgeometry *geometry_of(VLnode *n) {
  if (!n) return nullptr;
  if (n->type == VLNODE_GEOMETRY) return static_cast<VLgeometrynode *>(n)->geometry;
  for (int i = 0; i < VLnode_numchildren(n); ++i)
    if (VLgeometry *g = geometry_of(VLnode_getchild(n, i))) return g;
  return nullptr;
}

// Every root obtained through keep is deleted in TearDown. The scratch folder and the two image
// and model path variables live as members for the length of each test.
class FltTest : public QuietUniverseTest {
 protected:
  void TearDown() override {
    // The kept trees are deleted before the base TearDown runs.
    for (VLnode *n : made) VLnode_delete(n);
    QuietUniverseTest::TearDown();
  }
  std::string put(const std::string &name, const std::string &bytes) {
    return scratch.put(name, bytes);
  }
  // Null results are not kept, so failed reads leave nothing to delete.
  VLnode *keep(VLnode *n) {
    if (n) made.push_back(n);
    return n;
  }
  VLnode *read(const std::string &bytes, const VLloadoptions *o = nullptr,
               const char *path = "t.flt") {
    // Works on a copy of the caller's options and always replaces the name with path, even when
    // the options already hold one.
    VLloadoptions named = o ? *o : VLloadoptions();
    named.name = path;
    return keep(VLflt_readbytes(bytes.data(), bytes.size(), &named));
  }
  VLnode *load(const std::string &path) { return keep(VLflt_load(path.c_str())); }
  ScratchDir scratch{"flt"};
  // Binds to scratch.dir, so scratch must stay declared before this member; members are
  // initialised in declaration order.
  const std::string &dir = scratch.dir;
  EnvVar images{"VLIMAGES"}, models{"VLMODELS"};
  std::vector<VLnode *> made;
};

TEST_F(FltTest, UnitsAndScaleGiveMetres) {
  // factor is metres per file unit after scale: 1 for units 0, 1000 for 1, 0.3048 for 4, 0.0254
  // for 5, 1852 for 8. A scale of 2 doubles the feet factor to 0.6096 and -2 halves it to 0.1524.
  // Units 3 keeps 1.0 and warns.
  struct Case {
    int units;
    int16_t scale;
    double factor;
    bool warns;
  } cases[] = {{0, 0, 1.0, false},  {1, 0, 1000.0, false}, {4, 0, 0.3048, false},
               {5, 0, 0.0254, false}, {8, 0, 1852.0, false}, {4, 2, 0.6096, false},
               {4, -2, 0.1524, false}, {3, 0, 1.0, true}};
  for (const Case &c : cases) {
    // Starts a fresh record per case, so the counts below cover this case alone.
    record_messages();
    VLgeometry *g = geometry_of(read(group_file(c.units, c.scale, false)));
    ASSERT_NE(g, nullptr) << c.units;
    // The extremes start at ±1e30 so the first vertex sets both.
    float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
    for (VLvertex *v = g->vertices; v; v = v->next)
      for (int i = 0; i < 3; ++i) lo[i] = fminf(lo[i], v->position[i]), hi[i] = fmaxf(hi[i], v->position[i]);
    // The highest x is the corner at x = 1 times the factor; the lowest z is 2 times the factor,
    // e.g. 2 ft gives 0.6096 m.
    EXPECT_FLOAT_EQ(hi[0], float(c.factor)) << c.units << " " << c.scale;
    EXPECT_FLOAT_EQ(lo[2], float(2.0 * c.factor)) << c.units << " " << c.scale;
    EXPECT_EQ(fired_count(VLM_FLT_UNKNOWN_UNITS), c.warns ? 1 : 0);
  }
}

TEST_F(FltTest, AGroupWithAMatrixIsASeparatorWithATransformFirst) {
  VLnode *root = read(group_file(4, 0, true));
  // The root is named after the header and starts with an axis Xform. The group holding a matrix
  // becomes a Separator whose first child is that matrix.
  EXPECT_EQ(tree(root),
            "Separator db\n"
            "  Xform\n"
            "  Separator g1\n"
            "    Xform Transform for g1\n"
            "    Geometry geom under g1\n");
  /* The axis change: (x, y, z) becomes (x, -z, y). */
  VLm4 axis, m;
  ASSERT_TRUE(VLxformnode_getmatrix(VLnode_getchild(root, 0), &axis));
  // The matrix is stored column by column. The second column (0,0,1) sends y to z, and the third
  // (0,-1,0) sends z to -y.
  const float expect[16] = {1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(axis.m[i], expect[i]) << i;
  /* The group's translation is in feet, held in metres. */
  ASSERT_TRUE(VLxformnode_getmatrix(VLnode_getchild(VLnode_getchild(root, 1), 0), &m));
  // m[12..14] hold the translation: 10, 20 and 30 ft times 0.3048 give 3.048, 6.096 and 9.144 m.
  EXPECT_FLOAT_EQ(m.m[12], 3.048f);
  EXPECT_FLOAT_EQ(m.m[13], 6.096f);
  EXPECT_FLOAT_EQ(m.m[14], 9.144f);
  EXPECT_EQ(fired().size(), 0u);
}

TEST_F(FltTest, ALevelOfDetailHasItsRangesSmallerFirstAndItsCentre) {
  FltWriter w;
  w.header("db", 4, 0);
  Square s = square_palette(w, 0);
  w.push();
  // The ranges are written as 100 then 10 ft with centre (1,2,3) ft. Below they come back as 3.048
  // then 30.48 m, the smaller first.
  w.lod("near", 100.0, 10.0, 1, 2, 3);
  w.push();
  square_object(w, "o1", s);
  w.pop();
  w.pop();
  VLnode *root = read(w.bytes);
  EXPECT_EQ(tree(root), "Separator db\n  Xform\n  Lod near\n    Geometry geom under near\n");
  // Child 0 is the axis Xform, so the level of detail is child 1.
  auto *lod = static_cast<VLlodnode *>(VLnode_getchild(root, 1));
  float ranges[2];
  ASSERT_TRUE(VLlodnode_getranges(lod, ranges, 2));
  EXPECT_FLOAT_EQ(ranges[0], 3.048f);
  EXPECT_FLOAT_EQ(ranges[1], 30.48f);
  // The centre is only scaled: 1 ft gives 0.3048 and 3 ft gives 0.9144 in the third slot, with no
  // axis change applied.
  EXPECT_FLOAT_EQ(lod->lodcentre[0], 0.3048f);
  EXPECT_FLOAT_EQ(lod->lodcentre[2], 0.9144f);
}

TEST_F(FltTest, AnInstanceRefToAnUndefinedInstanceOnlyWarns) {
  FltWriter w;
  w.header("db", 0, 0);
  w.push();
  w.group("g1");
  w.push();
  w.instance_ref(7);
  w.pop();
  w.pop();
  VLnode *root = read(w.bytes);
  EXPECT_EQ(tree(root), "Separator db\n  Xform\n  Separator g1\n");
  EXPECT_EQ(fired_count(VLM_FLT_INSTANCE_MISSING), 1);
  ASSERT_EQ(fired().size(), 1u);
  // The exact text, including the double blank, is checked, and it is the only message.
  EXPECT_EQ(fired()[0].text, "VLX Warning: Multigen:  could not find instance ref 7\n");
}

TEST_F(FltTest, InstancesAreSharedAndOneInsideItsOwnDefinitionIsRefused) {
  FltWriter w;
  w.header("db", 0, 0);
  Square s = square_palette(w, 0);
  w.push();
  w.instance_ref(3);    /* before the definition: attached after the walk */
  w.instance_def(3);
  w.push();
  w.group("shared");
  w.push();
  square_object(w, "o1", s);
  w.instance_ref(3);    /* inside its own definition */
  w.pop();
  w.pop();
  w.group("g2");
  w.push();
  w.instance_ref(3);
  w.pop();
  w.instance_def(3);    /* not above the highest: becomes 4, used by nobody */
  w.push();
  w.group("unused");
  w.pop();
  w.pop();
  VLnode *root = read(w.bytes);
  EXPECT_EQ(fired_count(VLM_FLT_INSTANCE_CYCLE), 1);
  EXPECT_EQ(fired_count(VLM_FLT_INSTANCE_MISSING), 0);
  // The root holds the axis Xform, g2 and the shared definition, which the top-level reference
  // attaches after the walk. The second definition is renumbered and adds nothing here.
  ASSERT_EQ(VLnode_numchildren(root), 3);
  VLnode *g2 = VLnode_getchild(root, 1);
  VLnode *def = VLnode_getchild(root, 2);
  // g2's child and the root's third child are one node, so instances are shared rather than
  // copied.
  EXPECT_EQ(VLnode_getchild(g2, 0), def);
  EXPECT_EQ(VLnode_numparents(def), 2);
  // The refused reference inside the definition adds no child under shared.
  EXPECT_EQ(tree(def), "Group\n  Separator shared\n    Geometry geom under shared\n");
}

TEST_F(FltTest, AnExternalReferenceInASubFolderIsReadRelativeToTheFile) {
  FltWriter part;
  part.header("part", 0, 0);
  Square s = square_palette(part, 5);
  part.push();
  part.group("inner");
  part.push();
  square_object(part, "o1", s);
  part.pop();
  part.pop();
  put("models/sub/part.flt", part.bytes);
  FltWriter w;
  w.header("db", 0, 0);
  w.push();
  // The reference uses a backslash and a <node> suffix. It is resolved against models/, the folder
  // of main.flt, which reaches models/sub/part.flt.
  w.external_ref("sub\\part.flt<inner>");
  w.pop();
  std::string path = put("models/main.flt", w.bytes);
  VLnode *root = load(path);
  // The referenced file's tree hangs under the reference group without an axis Xform of its own.
  EXPECT_EQ(tree(root),
            "Separator db\n"
            "  Xform\n"
            "  Group ext_ref_group\n"
            "    Separator part\n"
            "      Separator inner\n"
            "        Geometry geom under inner\n");
  EXPECT_EQ(fired().size(), 0u);
  /* A name that is not there leaves the group empty. */
  FltWriter bad;
  bad.header("db", 0, 0);
  // Written at top level, with no push, right after the header.
  bad.external_ref("nothere.flt");
  EXPECT_EQ(tree(load(put("models/bad.flt", bad.bytes))),
            "Separator db\n  Xform\n  Group ext_ref_group\n");
  EXPECT_EQ(fired_count(VLM_FLT_EXTREF_FAILED), 1);
}

TEST_F(FltTest, ReferencesBackToAFileBeingReadAreRefused) {
  FltWriter self;
  self.header("self", 0, 0);
  self.external_ref("self.flt");
  // A file whose only reference names itself: the group stays empty and one cycle message is
  // recorded.
  VLnode *root = load(put("self.flt", self.bytes));
  EXPECT_EQ(tree(root), "Separator self\n  Xform\n  Group ext_ref_group\n");
  EXPECT_EQ(fired_count(VLM_FLT_EXTREF_CYCLE), 1);
  /* a -> b -> a: b is read once, its reference back to a is refused. */
  FltWriter a, b;
  a.header("a", 0, 0);
  a.external_ref("b.flt");
  b.header("b", 0, 0);
  // "./a.flt" is a different spelling of the same file, and it is still recognised as one being
  // read.
  b.external_ref("./a.flt");
  put("b.flt", b.bytes);
  record_messages();
  root = load(put("a.flt", a.bytes));
  EXPECT_EQ(tree(root),
            "Separator a\n  Xform\n  Group ext_ref_group\n    Separator b\n"
            "      Group ext_ref_group\n");
  EXPECT_EQ(fired_count(VLM_FLT_EXTREF_CYCLE), 1);
  /* From memory: every name gives the same bytes, so every reference is a
   * new file; the chain ends at the depth limit. */
  ServedFiles files;
  FltWriter chain;
  chain.header("c", 0, 0);
  chain.external_ref("x/c.flt");
  files["t.flt"] = chain.bytes;
  // Names grow by "x/" each step, from "x/c.flt" up to 199 characters, giving 97 entries. Each
  // reference, taken relative to the current name, reaches a new deeper name, so no cycle is ever
  // seen. The expected single depth message shows the limit comes first.
  for (std::string p = "x/c.flt"; p.size() < 200; p = "x/" + p) files[p] = chain.bytes;
  VLloadoptions o = files.options("t.flt");
  record_messages();
  read(chain.bytes, &o);
  EXPECT_EQ(fired_count(VLM_FLT_EXTREF_DEPTH), 1);
}

TEST_F(FltTest, ATextureWithItsAttributeFile) {
  // Images are looked up with the scratch folder on VLIMAGES. The palette names wood.tga under a
  // drive path that does not exist here.
  setenv("VLIMAGES", dir.c_str(), 1);
  Bytes tga = tga_solid(4, 4, 200, 100, 50);
  put("wood.tga", std::string(tga.begin(), tga.end()));
  put("wood.tga.attr", flt_attr(0));   /* point filtering */
  put("stone.tga", std::string(tga.begin(), tga.end()));
  FltWriter w;
  w.header("db", 0, 0);
  w.texture_palette("c:\\textures\\wood.tga", 0);
  w.texture_palette("stone.tga", 1);
  // Faces carry explicit texture coordinates taken from the palette.
  Square s = square_palette(w, 0, true);
  w.push();
  FltFaceFields wood;
  wood.texture = 0;
  square_object(w, "o1", s, wood);
  FltFaceFields stone;
  stone.texture = 1;
  square_object(w, "o2", s, stone);
  FltFaceFields missing;
  missing.texture = 9;
  square_object(w, "o3", s, missing);
  // Two faces name the same absent pattern, but only one message is expected.
  square_object(w, "o4", s, missing);
  w.pop();
  VLnode *root = read(w.bytes, nullptr, (dir + "/t.flt").c_str());
  // Five children: the axis Xform and the four objects, in order.
  ASSERT_EQ(VLnode_numchildren(root), 5);
  auto *g = static_cast<VLgeometrynode *>(VLnode_getchild(root, 1))->geometry;
  auto *pt = static_cast<VLpolytexture *>(g->polys->attributes);
  ASSERT_NE(pt, nullptr);
  EXPECT_EQ(pt->explicitcoords, 1);
  // uv holds u,v pairs per corner, so index 2 is u of (1,0) and index 5 is v of (1,1).
  EXPECT_FLOAT_EQ(pt->uv[2], 1.0f);   /* corner (1, 0) */
  EXPECT_FLOAT_EQ(pt->uv[5], 1.0f);   /* corner (1, 1) */
  ASSERT_NE(pt->texture, nullptr);
  EXPECT_EQ(pt->texture->filtermode, 0);
  EXPECT_EQ(pt->texture->filterlevel, 0);
  /* stone has no attribute file: defaults, and the message naming it. */
  EXPECT_EQ(fired_count(VLM_FLT_NO_ATTR), 1);
  g = static_cast<VLgeometrynode *>(VLnode_getchild(root, 2))->geometry;
  // stone.tga has no attribute file but is still attached.
  EXPECT_NE(g->polys->attributes, nullptr);
  /* A face naming a pattern the palette lacks: reported once, untextured. */
  EXPECT_EQ(fired_count(VLM_FLT_TEXTURE_MISSING), 1);
  g = static_cast<VLgeometrynode *>(VLnode_getchild(root, 3))->geometry;
  EXPECT_EQ(g->polys->attributes, nullptr);
}

TEST_F(FltTest, ColoursAndMaterialsBecomeTableEntries) {
  FltWriter w;
  w.header("db", 0, 0);
  // Each palette word is a, b, g, r from high byte to low, so 0x000000ff is red and 0x00ff0000
  // blue.
  w.colour_palette({0x000000ffu, 0x00ff0000u});   /* red, blue (a, b, g, r) */
  FltMaterialSpec m{{0.2f, 0.2f, 0.2f}, {0.5f, 0.5f, 0.5f}, {1, 1, 1}, {0, 0, 0}, 32, 0.5f};
  w.material_palette({m});
  Square s = square_palette(w, 0);
  w.push();
  struct Case {
    FltFaceFields fields;
    float diffuse[3];
    float alpha;
  } cases[4];
  // A face colour is palette entry times 128 plus an intensity; 127 is full intensity.
  cases[0].fields.colour = 0 * 128 + 127;             /* red, full */
  // Each case is reassigned whole, taking a copy of the fields just set on it.
  cases[0] = {cases[0].fields, {1, 0, 0}, 1};
  cases[1].fields.colour = 1 * 128 + 127;             /* blue */
  cases[1] = {cases[1].fields, {0, 0, 1}, 1};
  // This flag makes the face use the packed colour below instead of the palette index; 0x0000ff00
  // is green in a, b, g, r order.
  cases[2].fields.flags = 0x10000000u;                /* packed green */
  cases[2].fields.packed = 0x0000ff00u;
  cases[2] = {cases[2].fields, {0, 1, 0}, 1};
  cases[3].fields.colour = 127;                       /* red times material 0 */
  cases[3].fields.material = 0;
  // Red diffuse 1 times material diffuse 0.5 gives 0.5, and the material's 0.5 becomes the
  // opacity.
  cases[3] = {cases[3].fields, {0.5f, 0, 0}, 0.5f};
  for (Case &c : cases) square_object(w, "o", s, c.fields);
  w.pop();
  VLnode *root = read(w.bytes);
  ASSERT_EQ(VLnode_numchildren(root), 5);
  for (int i = 0; i < 4; ++i) {
    VLgeometry *g = static_cast<VLgeometrynode *>(VLnode_getchild(root, i + 1))->geometry;
    float d[4], a;
    // A polygon's colour is an entry of its geometry's table. Diffuse and opacity are read from
    // that entry separately.
    ASSERT_TRUE(VLmtable_getvalue(g->mtable, g->polys->colour, d, VLDIFFUSE));
    ASSERT_TRUE(VLmtable_getvalue(g->mtable, g->polys->colour, &a, VLOPACITY));
    for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(d[k], cases[i].diffuse[k]) << i;
    EXPECT_FLOAT_EQ(a, cases[i].alpha) << i;
  }
  /* One table for the file: 64 materials, then the colours. */
  VLgeometry *g = static_cast<VLgeometrynode *>(VLnode_getchild(root, 1))->geometry;
  // The first and last geometries share one table for the whole file.
  EXPECT_EQ(static_cast<VLgeometrynode *>(VLnode_getchild(root, 4))->geometry->mtable, g->mtable);
  // 64 material slots, then one entry per face colour: four faces give 68.
  EXPECT_EQ(g->mtable->nentries, 64 + 4);
  EXPECT_EQ(fired().size(), 0u);
}

TEST_F(FltTest, SubfacesAreLayeredAndUnexpectedRecordsReported) {
  FltWriter w;
  w.header("db", 0, 0);
  Square s = square_palette(w, 0);
  w.push();
  w.object("o1");
  w.push();
  FltFaceFields two;
  two.drawtype = 1;
  // drawtype 1 makes the face two-sided.
  w.face("super", two);
  w.push();
  w.vertex_list(s.corners);
  // A group under a face is not expected there and gives the single unexpected-record message.
  w.group("odd");               /* not expected under a face */
  w.push_subface();
  w.face("sub");
  w.push();
  w.vertex_list({s.corners[0], s.corners[1], s.corners[2]});
  w.pop();
  // A subface without a vertex list gives the layer message.
  w.face("empty");
  w.pop_subface();
  w.pop();
  FltFaceFields light;
  // drawtype 8 marks a light-point face; the group under it gives the bead message, and this face
  // adds no polygon.
  light.drawtype = 8;
  w.face("lights", light);
  w.push();
  w.vertex_list(s.corners);
  w.group("bead");
  w.pop();
  // A face with no vertex list at all gives the no-vertices message.
  w.face("none");
  w.pop();
  w.pop();
  VLgeometry *g = geometry_of(read(w.bytes));
  ASSERT_NE(g, nullptr);
  // Only "super" and "sub" become polygons.
  EXPECT_EQ(g->npolys, 2);
  /* The subface (newest first) stands off the superface along its normal. */
  VLpoly *sub = g->polys, *super = sub->next;
  EXPECT_EQ(sub->ncorners, 3);
  EXPECT_TRUE(super->flags & VLPOLY_TWOSIDED);
  // The subface's first corner lies above the superface's z = 0, along the +z normal.
  EXPECT_GT(sub->vertices->vertex->position[2], 0.0f);
  EXPECT_EQ(super->vertices->vertex->position[2], 0.0f);
  EXPECT_EQ(fired_count(VLM_FLT_ADDPOLY_UNEXPECTED), 1);
  EXPECT_EQ(fired_count(VLM_FLT_LAYER_NO_SUBFACE_VERTICES), 1);
  EXPECT_EQ(fired_count(VLM_FLT_LIGHTPOINT_BEAD), 1);
  EXPECT_EQ(fired_count(VLM_FLT_ADDPOLY_NO_VERTICES), 1);
}

TEST_F(FltTest, ReplicationAndSwitches) {
  FltWriter w;
  w.header("db", 0, 0);
  Square s = square_palette(w, 0);
  w.push();
  w.group("row");
  w.translation(2, 0, 0);
  // The replicate record asks for two extra copies of the group, each shifted by the group's own
  // translation once more.
  w.replicate(2);
  w.push();
  square_object(w, "o", s);
  w.pop();
  w.switch_node("sw", 1, {0x7u, 0x2u});
  w.push();
  w.group("a");
  w.group("b");
  w.group("c");
  w.pop();
  w.pop();
  VLnode *root = read(w.bytes);
  // The replicate Separator holds the original group and then each copy. Each copy is a Separator
  // with its own Xform ahead of a full copy of row.
  EXPECT_EQ(tree(root),
            "Separator db\n  Xform\n"
            "  Separator Replicate group row\n"
            "    Separator row\n      Xform Transform for row\n      Geometry geom under row\n"
            "    Separator\n      Xform\n      Separator row\n"
            "        Xform Transform for row\n        Geometry geom under row\n"
            "    Separator\n      Xform\n      Separator row\n"
            "        Xform Transform for row\n        Geometry geom under row\n"
            "  Switch sw\n    Separator a\n    Separator b\n    Separator c\n");
  VLm4 m;
  VLnode *copy2 = VLnode_getchild(VLnode_getchild(root, 1), 2);
  ASSERT_TRUE(VLxformnode_getmatrix(VLnode_getchild(copy2, 0), &m));
  // The second copy's outer matrix moves by two steps of 2 m, so x is 4.
  EXPECT_FLOAT_EQ(m.m[12], 4.0f);
  // which takes the switch's current mask index, 1 here.
  EXPECT_EQ(static_cast<VLswitchnode *>(VLnode_getchild(root, 2))->which, 1);
}

TEST_F(FltTest, ReplicationStopsAtItsLimitForOneFile) {
  FltWriter w;
  w.header("db", 0, 0);
  // Four top-level groups, each asking for 32767 copies, 131068 in all, which is more than the
  // file's limit.
  for (int i = 0; i < 4; ++i) {
    w.group("many");
    w.replicate(32767);
  }
  VLnode *root = read(w.bytes);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(fired_count(VLM_FLT_REPLICATE_LIMIT), 1);
  int copies = 0;
  // Starts at 1 to skip the axis Xform. Each replicate Separator holds the original plus its
  // copies, hence the minus one.
  for (int i = 1; i < VLnode_numchildren(root); ++i)
    copies += VLnode_numchildren(VLnode_getchild(root, i)) - 1;
  // The total stops exactly at 100000, and the limit is reported once.
  EXPECT_EQ(copies, int(100000));
}

TEST_F(FltTest, BadRecordLengthsStopTheWalkAndKeepWhatCameBefore) {
  FltWriter w;
  w.header("db", 0, 0);
  w.group("kept");
  std::string good = w.bytes;
  // Each tail begins a record with a bad 16-bit length: 3 and 0 are too short, 40 runs past the
  // three bytes that follow, and the last tail ends before any length.
  const std::string tails[] = {flt_be16(2) + flt_be16(3), flt_be16(2) + flt_be16(0),
                               flt_be16(2) + flt_be16(40) + "abc", std::string("\0\2", 2)};
  const VLmsgid messages[] = {VLM_FLT_SHORT_RECORD, VLM_FLT_SHORT_RECORD,
                              VLM_FLT_RECORD_PAST_END, VLM_FLT_RECORD_PAST_END};
  for (int i = 0; i < 4; ++i) {
    record_messages();
    VLnode *root = read(good + tails[i]);
    EXPECT_EQ(tree(root), "Separator db\n  Xform\n  Separator kept\n");
    EXPECT_EQ(fired_count(messages[i]), 1) << i;
    // Each cut produces exactly one message, and the group before it survives.
    EXPECT_EQ(fired().size(), 1u) << i;
  }
  /* Not a database at all, and an empty one. */
  record_messages();
  // Bytes that do not start with an OpenFlight header give null and a header message; empty input
  // gives null too.
  EXPECT_EQ(read("nff\n"), nullptr);
  EXPECT_EQ(fired_count(VLM_FLT_BAD_HEADER), 1);
  EXPECT_EQ(read(""), nullptr);
}

TEST_F(FltTest, DeepNestingIsCutAtItsLimit) {
  FltWriter w;
  w.header("db", 0, 0);
  // 3000 levels of groups, more than the reader nests.
  for (int i = 0; i < 3000; ++i) {
    w.group("g");
    w.push();
  }
  for (int i = 0; i < 3000; ++i) w.pop();
  w.group("after");
  VLnode *root = read(w.bytes);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(fired_count(VLM_FLT_NESTING), 1);
  /* The group after the pops is back at the top. */
  VLnode *last = VLnode_getchild(root, VLnode_numchildren(root) - 1);
  EXPECT_STREQ(VLnode_getname(last), "after");
}

TEST_F(FltTest, FilesCutOrFlippedNeverBreakTheReader) {
  std::string good = flt_sample();
  ServedFiles files;
  files["ext.flt"] = group_file(0, 0, true);
  VLloadoptions o = files.options("t.flt");
  VLnode *whole = read(good, &o);
  ASSERT_NE(whole, nullptr);
  // The sample file itself refers to one instance it lacks.
  EXPECT_EQ(fired_count(VLM_FLT_INSTANCE_MISSING), 1);
  // Every prefix length, from empty to whole, is read and its result deleted.
  for (size_t cut = 0; cut <= good.size(); ++cut) VLnode_delete(VLflt_readbytes(good.data(), cut, &o));
  // A fixed seed keeps the damaged bytes the same from run to run.
  std::mt19937 rng(4321);
  for (int round = 0; round < 600; ++round) {
    std::string bad = good;
    int flips = 1 + int(rng() % 6);
    // Each round overwrites 1 to 6 random positions with random bytes.
    for (int k = 0; k < flips; ++k) bad[rng() % bad.size()] = char(rng() & 0xff);
    // Every third round, starting with round 0, the served external file is also the damaged
    // bytes.
    files["ext.flt"] = round % 3 ? group_file(0, 0, true) : bad;
    VLnode_delete(VLflt_readbytes(bad.data(), bad.size(), &o));
  }
  SUCCEED();
}

TEST_F(FltTest, VLnodeLoadAttachesTheSubtreeAtItsOwnSize) {
  std::string path = put("scene.flt", group_file(0, 0, false));
  VLnode *parent = keep(VLgroupnode_new(nullptr));
  // The 5.0 size does not rescale the geometry: the unit square's radius stays half its diagonal,
  // sqrt(0.25 + 0.25) = sqrt(0.5).
  VLnode *n = VLnode_load(parent, path.c_str(), 5.0f);
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(VLnode_getchild(parent, 0), n);
  EXPECT_FLOAT_EQ(geometry_of(n)->radius, sqrtf(0.5f));
  /* A missing file: both warnings. */
  EXPECT_EQ(VLflt_load((dir + "/none.flt").c_str()), nullptr);
  EXPECT_EQ(fired_count(VLM_FLT_CANT_OPEN), 1);
  EXPECT_EQ(fired_count(VLM_FLT_CANT_LOAD), 1);
  /* Found by its last name along VLMODELS. */
  setenv("VLMODELS", dir.c_str(), 1);
  // The given folder does not exist; the file is found by its last name, scene.flt, in the folder
  // on VLMODELS.
  EXPECT_NE(load("/elsewhere/scene.flt"), nullptr);
}

/* --- vlxinfo over the fixtures --- */

TEST_F(FltTest, VlxinfoPrintsTheTreeAndCounts) {
  std::string feet = put("feet.flt", group_file(4, 0, true));
  FltWriter part;
  part.header("part", 0, 0);
  Square s = square_palette(part, 5);
  part.push();
  square_object(part, "o1", s);
  part.pop();
  put("sub/part.flt", part.bytes);
  FltWriter w;
  w.header("main", 0, 0);
  w.push();
  w.external_ref("sub/part.flt");
  // Instance 4 is never defined; its warning goes to the redirected error output.
  w.instance_ref(4);
  w.pop();
  std::string main = put("main.flt", w.bytes);
  // Paths are single-quoted for the shell, and stderr goes to err.txt so only the report is
  // compared.
  ProgramRun r = run_command(std::string(VLX_BIN_DIR) + "/vlxinfo '" + feet + "' '" + main +
                             "' 2>" + dir + "/err.txt");
  EXPECT_EQ(r.status, 0) << r.out;
  // vlxinfo prints "Xform " with a trailing blank for an unnamed node. The bounds are in metres
  // without the axis change: z stays 2 ft = 0.6096 for feet.flt and 5 for part.flt.
  const char *expected[] = {
      "feet.flt: OpenFlight\n"
      "  Separator db\n"
      "    Xform \n"
      "    Separator g1\n"
      "      Xform Transform for g1\n"
      "      Geometry geom under g1\n"
      "nodes: 5\ngeometries: 1\nvertices: 4\npolygons: 1\ntriangles: 2\n"
      "material tables: 1, entries: 1\ntextures: 0\n"
      "bounds: 0 0 0.6096 to 0.3048 0.3048 0.6096\n",
      "main.flt: OpenFlight\n"
      "  Separator main\n"
      "    Xform \n"
      "    Group ext_ref_group\n"
      "      Separator part\n"
      "        Geometry geom under part\n"
      "nodes: 5\ngeometries: 1\nvertices: 4\npolygons: 1\ntriangles: 2\n"
      "material tables: 1, entries: 1\ntextures: 0\n"
      "bounds: 0 0 5 to 1 1 5\n"};
  // Each block only needs to appear somewhere in the output, in any order.
  for (const char *block : expected)
    EXPECT_NE(r.out.find(block), std::string::npos) << block << "\n---\n" << r.out;
}

}  // namespace
