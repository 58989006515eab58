/* Scene loading: file types from the first bytes, the model search along
 * VLMODELS (two directories, ".nff" appended only without an extension),
 * the reader table and the one options record every reader takes,
 * VLnode_load's scale check and dispatch (geometry nodes per mesh, refused
 * and unknown types, readers not built yet), VLgeometry_load's type check,
 * universe loading, and the vlxinfo program. Fixtures are written here. */
#include <gtest/gtest.h>

#include <math.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "scene/readers.h"
#include "support/geometry_list.h"
#include "support/load_options.h"
#include "support/model_files.h"
#include "support/scratch.h"
#include "support/messages.h"
#include "support/nff_writer.h"
#include "support/process.h"
#include "geometry/state.h"
#include "vlx/file.h"
#include "vlx/geometry.h"
#include "vlx/mtable.h"
#include "vlx/nff.h"
#include "vlx/node.h"
#include "vlx/object.h"
#include "vlx/universe.h"

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

namespace {

/* A scratch directory with files; VLMODELS (which tests set) is restored
 * afterwards. */
struct Scratch : ScratchDir {
  // ScratchDir gets the name "load"; every Scratch, whether a test's own or the fixture's, is a
  // separate object with its own directory and its own saved VLMODELS.
  Scratch() : ScratchDir("load") {}
  EnvVar models{"VLMODELS"};
};

/* One triangle mesh per name, in the text form. */
std::string meshes(const std::vector<std::string> &names) {
  // The header "nff\n" is four characters long, which is why the tests insert "distinct\n" at
  // offset 4, right after it.
  std::string out = "nff\n";
  // Each mesh is its name, three vertices (0,0,0), (1,0,0) and (0,1,0), and one three-sided
  // polygon over indices 0 1 2. The largest coordinate is therefore 1 and the x values add up to
  // 1.
  for (const std::string &n : names)
    out += n + "\n3\n0 0 0\n1 0 0\n0 1 0\n1\n3 0 1 2\n";
  return out;
}

class LoadTest : public QuietUniverseTest {
 protected:
  Scratch scratch;
};

TEST(FileType, EachPrefixInItsOrder) {
  // A head that has no explicit length is built from a C string, so it stops at its first NUL:
  // "bnff\0\0\0\0" is stored as "bnff" and "MM\0\0" as "MM". Only the FLT case keeps its NULs,
  // because it is given a length of 4.
  struct Case {
    std::string head;
    int type;
  } cases[] = {
      {"//lights\n", VLFILE_LIGHTS}, {"2424", VLFILE_OLDBIN1}, {"2323", VLFILE_OLDBIN2},
      {"  0\nSECTION", VLFILE_DXF},  {"0\nSECTION", VLFILE_DXF}, {"999\ncomment", VLFILE_DXF},
      {"3DG1\n", VLFILE_3DG1},       {"nff\n", VLFILE_NFF},     {"vy 1\n", VLFILE_NFF},
      {"bnff\0\0\0\0", VLFILE_BNFF}, {"mat\n", VLFILE_MAT},
      {std::string("\0\1\0\0", 4), VLFILE_FLT}, {"MM\0\0", VLFILE_3DS}, {"==", VLFILE_3DS},
      {"solid\r\n", VLFILE_SLP},     {"so\r\rlid x", VLFILE_SLP}, {"#VRML V1.0 ascii\n", VLFILE_VRML},
      {"v 0 0 0\n", VLFILE_OBJ},     {"", VLFILE_OBJ},          {"//light", VLFILE_OBJ},
  };
  Scratch s;
  int i = 0;
  for (const Case &c : cases) {
    // Every head goes into its own file with a ".txt" name, so only the bytes can decide the type.
    // For example, "//light" without the final "s" and an empty file are both expected to read as
    // OBJ.
    std::string path = s.put("f" + std::to_string(i++) + ".txt", c.head);
    EXPECT_EQ(VLfile_type(path.c_str()), c.type) << c.head;
  }
  // A path that does not exist and a path that is a directory both give VLFILE_NONE instead of a
  // type.
  EXPECT_EQ(VLfile_type((s.dir + "/missing").c_str()), VLFILE_NONE);
  EXPECT_EQ(VLfile_type(s.dir.c_str()), VLFILE_NONE);
}

TEST(FileSearch, TwoDirectoriesInOrderAndTheNffExtension) {
  Scratch s;
  s.put("a/other", "x");
  s.put("b/cube.nff", "nff\n");
  s.put("b/ball.obj", "v\n");
  s.put("a/both", "a");
  s.put("b/both", "b");
  // The search list is separated by ';' and is searched in its own order, so a name present in
  // both directories resolves to the one in "a".
  std::string list = s.dir + "/a;" + s.dir + "/b";
  setenv("VLMODELS", list.c_str(), 1);
  const char *found = VLfile_search("cube.nff", "VLMODELS");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(std::string(found), s.dir + "/b/cube.nff");
  EXPECT_EQ(std::string(VLfile_findmodel("both")), s.dir + "/a/both");
  // "cube" has no extension, so ".nff" is appended and the search finds b/cube.nff.
  EXPECT_EQ(std::string(VLfile_findmodel("cube")), s.dir + "/b/cube.nff");
  // "ball" becomes "ball.nff", which does not exist. The ball.obj file beside it is not tried.
  EXPECT_EQ(VLfile_findmodel("ball"), nullptr) << "only .nff is appended";
  EXPECT_EQ(VLfile_findmodel("cube.obj"), nullptr) << "a name with an extension stays";
  EXPECT_EQ(VLfile_findmodel(""), nullptr);
  EXPECT_EQ(VLfile_findmodel(nullptr), nullptr);
  // When the named variable is unset there are no directories to search, so the result is null.
  EXPECT_EQ(VLfile_search("cube.nff", "VLX_NO_SUCH_VARIABLE"), nullptr);
  /* A name that opens as given is returned as is. */
  std::string direct = s.dir + "/b/ball.obj";
  EXPECT_EQ(std::string(VLfile_findmodel(direct.c_str())), direct);
}

/* The largest magnitude of a vertex coordinate of the list's geometries. */
float extent(const VLgeomcell *list) {
  // The result starts at 0, so an empty list or a list of geometries without vertices gives 0.
  // Signs are dropped, so a vertex at -3 counts as 3.
  float most = 0.0f;
  for (; list; list = list->next)
    for (const VLvertex *v = list->geometry->vertices; v; v = v->next)
      for (float c : v->position) most = fmaxf(most, fabsf(c));
  return most;
}

/* Each reader of the table reads a file of its type from bytes through the
 * one options record: a null record means the defaults (scale 1), and the
 * record's scale reaches every vertex; the types that are no model have no
 * reader. */
TEST_F(LoadTest, EveryReaderOfTheTableTakesTheOneOptionsRecord) {
  const int models[] = {VLFILE_DXF, VLFILE_NFF, VLFILE_OBJ, VLFILE_3DG1, VLFILE_FLT,
                        VLFILE_3DS, VLFILE_BNFF, VLFILE_SLP, VLFILE_VRML};
  for (int type : models) {
    // Every model type listed above must have a table entry. Its format string labels the failures
    // below.
    const VLmodelreader *e = _VLmodel_reader(type);
    ASSERT_NE(e, nullptr) << type;
    std::string bytes = model_file(type);
    // This check confirms that the sample bytes sniff as the type they were built for, so any
    // failure below points at the reader and not at the fixture.
    EXPECT_EQ(VLfile_typeofbytes(bytes.data(), int(bytes.size())), type) << e->format;
    // An entry that has a bytes reader returns a geometry list and must also have a stream reader.
    // An entry without one has to read into a node tree through treebytes and treefile.
    if (e->bytes) {
      EXPECT_NE(e->stream, nullptr) << e->format;
      GeometryList plain, doubled;
      ASSERT_NE(plain.hold(e->bytes(bytes.data(), bytes.size(), nullptr)), nullptr) << e->format;
      VLloadoptions o = load_options("twice", 2.0f);
      ASSERT_NE(doubled.hold(e->bytes(bytes.data(), bytes.size(), &o)), nullptr) << e->format;
      // With the null record the scale is 1, so the largest coordinate read equals the fixture's
      // largest coordinate, 1. The record with scale 2 must double it to 2 at every vertex.
      EXPECT_FLOAT_EQ(extent(plain.list), 1.0f) << e->format;
      EXPECT_FLOAT_EQ(extent(doubled.list), 2.0f) << e->format;
    } else {
      ASSERT_NE(e->treebytes, nullptr) << e->format;
      EXPECT_NE(e->treefile, nullptr) << e->format;
      VLnode *n = e->treebytes(bytes.data(), bytes.size(), nullptr);
      EXPECT_NE(n, nullptr) << e->format;
      VLnode_delete(n);
    }
  }
  // Types that are not models (none, the two old binaries, material tables and light files) have
  // no table entry.
  for (int type : {VLFILE_NONE, VLFILE_OLDBIN1, VLFILE_OLDBIN2, VLFILE_MAT, VLFILE_LIGHTS})
    EXPECT_EQ(_VLmodel_reader(type), nullptr) << type;
}

TEST_F(LoadTest, ScaleFactorsBelowTheLimitAreRefused) {
  scratch.put("tri.nff", meshes({"tri"}));
  setenv("VLMODELS", scratch.dir.c_str(), 1);
  // Each of zero, a negative value, 1e-21 and NaN must be refused with exactly one VLM_BAD_SCALE.
  // The message record is cleared on every pass so that the counts do not add up across passes.
  for (float scale : {0.0f, -1.0f, 1e-21f, float(NAN)}) {
    record_messages();
    EXPECT_EQ(VLnode_load(nullptr, "tri.nff", scale), nullptr) << scale;
    EXPECT_EQ(fired_count(VLM_BAD_SCALE), 1) << scale;
  }
  record_messages();
  // 1e-19 is accepted, so the lower limit for the scale lies between 1e-21 and 1e-19.
  VLnode *n = VLnode_load(nullptr, "tri.nff", 1e-19f);
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(fired_count(VLM_BAD_SCALE), 0);
  VLgeometry *g = static_cast<VLgeometrynode *>(n)->geometry;
  // Adding the x of all three vertices gives (0 + 1 + 0) × 1e-19 whatever order the reader stores
  // them in.
  EXPECT_FLOAT_EQ(g->vertices->next->position[0] + g->vertices->position[0] +
                      g->vertices->next->next->position[0], 1e-19f);
}

TEST_F(LoadTest, MultiMeshFileUnderAGroupGivesOneNamedNodePerMesh) {
  /* "distinct" keeps the meshes apart in one file. */
  std::string text = meshes({"hull", "mast", "sail"});
  text.insert(4, "distinct\n");
  scratch.put("boat.nff", text);
  setenv("VLMODELS", scratch.dir.c_str(), 1);
  VLnode *group = VLgroupnode_new(VLuniverse_getrootnode());
  // "boat" has no extension and resolves to boat.nff. The return value is the first of the three
  // nodes appended to the group.
  VLnode *first = VLnode_load(group, "boat", 1.0f);
  ASSERT_EQ(VLnode_numchildren(group), 3);
  EXPECT_EQ(first, VLnode_getchild(group, 0));
  const char *names[] = {"hull", "mast", "sail"};
  for (int i = 0; i < 3; ++i) {
    VLnode *c = VLnode_getchild(group, i);
    EXPECT_EQ(VLnode_gettype(c), VLNODE_GEOMETRY);
    EXPECT_STREQ(VLnode_getname(c), names[i]);
    EXPECT_STREQ(static_cast<VLgeometrynode *>(c)->geometry->name, names[i]);
  }
  /* Without "distinct" the meshes are merged into the first. */
  scratch.put("merged.nff", meshes({"hull", "mast"}));
  // Without "distinct" the two meshes become one geometry node holding both triangles, so the
  // group grows from three children to four.
  VLnode *merged = VLnode_load(group, "merged.nff", 1.0f);
  ASSERT_NE(merged, nullptr);
  EXPECT_EQ(VLnode_numchildren(group), 4);
  EXPECT_EQ(static_cast<VLgeometrynode *>(merged)->geometry->npolys, 2);
}

/* The material tables in the universe's list. */
int table_count(void) {
  int n = 0;
  // This counts every table in the shared geometry state, not only those of one load.
  for (VLmtable *t = _VLgeom().tables; t; t = t->next) ++n;
  return n;
}

TEST_F(LoadTest, LoadedTablesGoWithTheirLastGeometry) {
  /* Three meshes kept apart share the file's one table. */
  std::string text = meshes({"hull", "mast", "sail"});
  text.insert(4, "distinct\n");
  scratch.put("boat.nff", text);
  setenv("VLMODELS", scratch.dir.c_str(), 1);
  VLnode *group = VLgroupnode_new(VLuniverse_getrootnode());
  int before = table_count();
  // Twenty load-and-delete rounds must leave the table count at its starting value each time, so a
  // table loaded from a file cannot outlive all of its geometries.
  for (int round = 0; round < 20; ++round) {
    ASSERT_NE(VLnode_load(group, "boat", 1.0f), nullptr);
    ASSERT_EQ(VLnode_numchildren(group), 3);
    /* The table stays while any of its geometries does. */
    VLmtable *t = static_cast<VLgeometrynode *>(VLnode_getchild(group, 0))->geometry->mtable;
    ASSERT_NE(t, nullptr);
    // Deleting child 0 twice removes "hull" and "mast" and leaves "sail", which must still point
    // at the same table, and the table must still be findable by its name.
    ASSERT_TRUE(VLnode_deletechild(group, 0));
    ASSERT_TRUE(VLnode_deletechild(group, 0));
    EXPECT_EQ(static_cast<VLgeometrynode *>(VLnode_getchild(group, 0))->geometry->mtable, t);
    EXPECT_STREQ(VLmtable_find(t->name)->name, t->name);
    // Deleting the last geometry that uses the loaded table is what removes it from the list.
    ASSERT_TRUE(VLnode_deletechild(group, 0));
    EXPECT_EQ(table_count(), before) << "round " << round;
  }
  /* A table made by hand is the caller's: it outlives its geometries. */
  VLmtable *mine = VLmtable_new(VLAMBIENTDIFFUSE, 4, "mine");
  VLgeometry *g = VLgeometry_newblock(1, 1, 1, false);
  ASSERT_NE(g, nullptr);
  VLmtable_attach(g, mine);
  VLgeometry_delete(g);
  // The table made with VLmtable_new is expected to survive the deletion of the only geometry it
  // was attached to, and to stay findable by name.
  EXPECT_EQ(VLmtable_find("mine"), mine);
}

TEST_F(LoadTest, TypesComeFromTheBytesNotTheName) {
  struct Case {
    const char *name;
    std::string bytes;
    // Each case gives a name that contradicts its bytes. The expected warning comes from the path
    // the bytes select: the reader for their type, or the refusal of a material table or an old
    // binary.
    VLmsgid warning;
  } cases[] = {
      {"world.txt", "#VRML V1.0 ascii\n", VLM_VRML_FIRST_NODE},
      {"part.nff", "solid x\r\nbogus\r\n", VLM_SLP_UNKNOWN},
      {"table.nff", "mat\nvalid 2\n", VLM_LOAD_UNKNOWN_TYPE},
      {"old.nff", "2424xxxx", VLM_OLD_BINARY},
      {"old2.nff", "2323xxxx", VLM_OLD_BINARY},
      {"flight.nff", std::string("\0\1\0\0", 4), VLM_FLT_BAD_HEADER},
      {"box.obj", "v 0 0 0\n", VLM_GEOM_TOO_FEW},  /* read as OBJ: no faces */
      {"http://127.0.0.1:1/w.wrl", "", VLM_VRML_CANT_OPEN},
  };
  setenv("VLMODELS", scratch.dir.c_str(), 1);
  for (const Case &c : cases) {
    // Every case writes its bytes to a file except the http one. That name is passed on untouched
    // as a URL, and the expected result is the VRML reader's can't-open warning.
    if (!c.bytes.empty() || strncmp(c.name, "http", 4) != 0) scratch.put(c.name, c.bytes);
    record_messages();
    EXPECT_EQ(VLnode_load(nullptr, c.name, 1.0f), nullptr) << c.name;
    // Each load must fail with exactly one warning of the expected kind.
    EXPECT_EQ(fired_count(c.warning), 1) << c.name;
  }
  record_messages();
  EXPECT_EQ(VLnode_load(nullptr, "nowhere.nff", 1.0f), nullptr);
  EXPECT_EQ(fired_count(VLM_LOAD_NOT_FOUND), 1);
}

TEST_F(LoadTest, ParentsMustBeGroupingNodes) {
  scratch.put("tri.nff", meshes({"tri"}));
  setenv("VLMODELS", scratch.dir.c_str(), 1);
  // An Xform node is not a grouping node, so loading under it returns null.
  VLnode *leaf = VLxformnode_new(nullptr);
  EXPECT_EQ(VLnode_load(leaf, "tri.nff", 1.0f), nullptr);
  // A null parent is allowed and gives a node that has no parents.
  VLnode *orphan = VLnode_load(nullptr, "tri.nff", 1.0f);
  ASSERT_NE(orphan, nullptr);
  EXPECT_EQ(VLnode_numparents(orphan), 0);
}

TEST_F(LoadTest, LightFilesReturnTheFirstLightAppended) {
  scratch.put("lamp.lgt", "//lights\npoint 0 1 0\ndirected 0 -1 0\n");
  setenv("VLMODELS", scratch.dir.c_str(), 1);
  VLnode *group = VLgroupnode_new(VLuniverse_getrootnode());
  // The empty group created first takes child index 0, so the first light, which is the returned
  // node, must land at index 1 after it.
  VLgroupnode_new(group);
  VLnode *first = VLnode_load(group, "lamp.lgt", 1.0f);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, VLnode_getchild(group, 1));
  EXPECT_EQ(VLnode_gettype(first), VLNODE_LIGHT);
}

TEST_F(LoadTest, GeometryLoadChecksTheTypeAndResetsTheParameters) {
  std::string path = scratch.put("tri.nff", meshes({"tri"}));
  // Every parameter starts at 5, so a reset to 0 and 1 shows up afterwards.
  float params[VLLOAD_NPARAMS] = {5, 5, 5, 5, 5, 5, 5};
  // Each of these type codes must be refused with VLM_LOAD_UNKNOWN_TYPECODE and a null result.
  for (int type : {0, 3, 6, 8, 10, 13, 14}) {
    record_messages();
    EXPECT_EQ(VLgeometry_load(fopen(path.c_str(), "rb"), path.c_str(), type, params, 1, 0),
              nullptr);
    EXPECT_EQ(fired_count(VLM_LOAD_UNKNOWN_TYPECODE), 1) << type;
  }
  // After the refused calls the first six parameters read 0 and the last one reads 1.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(params[i], 0.0f);
  EXPECT_EQ(params[6], 1.0f);
  // With scale 2 the triangle spans x from 0 to 2, so its first half extent is 1. The result is a
  // single cell.
  VLgeomcell *list = VLgeometry_load(fopen(path.c_str(), "rb"), path.c_str(), VLFILE_NFF,
                                     params, 2.0f, 0);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->next, nullptr);
  EXPECT_FLOAT_EQ(list->geometry->halfextents[0], 1.0f);
  // The caller owns the result: the geometry is deleted and the list cell is released with free.
  VLgeometry_delete(list->geometry);
  free(list);
  EXPECT_EQ(VLgeometry_load(nullptr, path.c_str(), VLFILE_NFF, params, 1, 0), nullptr);
}

TEST_F(LoadTest, UniverseLoadingMakesObjectsAndPortals) {
  // The polygon's text after the index list ends with "-hall.nff", and the test expects that part
  // to become a portal whose target is "hall.nff".
  scratch.put("room.nff",
              "nff\nroom\n4\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n1\n4 0 1 2 3 0xfff -hall.nff\n");
  setenv("VLMODELS", scratch.dir.c_str(), 1);
  VLbounds b;
  // A scale of 0 fails before anything is loaded, firing VLM_BAD_SCALE.
  EXPECT_FALSE(VLuniverse_load("room.nff", &b, 0.0f));
  EXPECT_EQ(fired_count(VLM_BAD_SCALE), 1);
  EXPECT_FALSE(VLuniverse_load("nothing.nff", &b, 1.0f));
  // "room" resolves to room.nff through the appended extension. The bounds record takes the scale
  // that was passed in.
  ASSERT_TRUE(VLuniverse_load("room", &b, 1.0f));
  EXPECT_EQ(b.scale, 1.0f);
  VLuniverse *u = VLuniverse_current();
  ASSERT_NE(u->objects, nullptr);
  EXPECT_EQ(u->objects->next, nullptr);
  ASSERT_NE(u->holders, nullptr);
  ASSERT_NE(u->portals, nullptr);
  EXPECT_STREQ(u->portals->target, "hall.nff");
  /* Loading again replaces the content. */
  ASSERT_TRUE(VLuniverse_load("room", &b, 1.0f));
  EXPECT_EQ(u->objects->next, nullptr);
  EXPECT_EQ(u->portals->next, nullptr);
  scratch.put("t.mat", "mat\n");
  // A material file is not something a universe can be loaded from, so the load fails with
  // VLM_UNKNOWN_FILETYPE.
  EXPECT_FALSE(VLuniverse_load("t.mat", &b, 1.0f));
  EXPECT_EQ(fired_count(VLM_UNKNOWN_FILETYPE), 1);
}

/* --- vlxinfo --- */

struct ProcessResult {
  int status;
  std::string out, err;
};

/* vlxinfo with its arguments: status, standard output and standard error. */
ProcessResult run_vlxinfo(const std::string &args, const Scratch &s) {
  std::string errfile = s.dir + "/stderr.txt";
  // run_command returns the status and standard output. Standard error goes through the shell
  // redirection into a file in the scratch directory and is read back below.
  ProgramRun run = run_command(std::string(VLX_BIN_DIR) + "/vlxinfo " + args + " 2>" + errfile);
  std::string err;
  // If the file cannot be opened, err stays empty.
  if (FILE *f = fopen(errfile.c_str(), "rb")) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) err.append(buf, n);
    fclose(f);
  }
  return {run.status, run.out, err};
}

TEST(VlxInfo, PrintsTheTreeAndTotals) {
  Scratch s;
  NffModel m;
  NffGeometry g;
  g.name = "quad";
  // The five vertices are (0,0,0), (2,0,0), (0,2,0), (2,2,0) and (0,4,4). The bounds are therefore
  // "0 0 0 to 2 4 4", and each vertex carries a different red value: 0, 40, 80, 120 and 160.
  for (int i = 0; i < 5; ++i) {
    NffVertex v;
    v.p[0] = float(i % 2) * 2;
    v.p[1] = float(i / 2) * 2;
    v.p[2] = i == 4 ? 4.0f : 0.0f;
    v.hasrgb = true;
    v.rgb[0] = uint8_t(i * 40);
    g.vertices.push_back(v);
  }
  NffPolygon quad;
  // The order 0 1 3 2 goes round the square (0,0), (2,0), (2,2), (0,2). The quad counts as two
  // triangles and the extra triangle as one, giving "triangles: 3".
  quad.indices = {0, 1, 3, 2};
  NffPolygon tri;
  tri.indices = {0, 1, 4};
  g.polygons = {quad, tri};
  m.geometries.push_back(g);
  std::string path = s.put("quad.nff", nff_text(m));
  ProcessResult r = run_vlxinfo(path, s);
  EXPECT_EQ(r.status, 0) << r.err;
  const char *expected[] = {"quad.nff: neutral file format (text)", "Geometry quad",
                            "nodes: 1",  "geometries: 1", "vertices: 5",
                            "polygons: 2", "triangles: 3", "material tables: 1, entries: 5",
                            "textures: 0", "bounds: 0 0 0 to 2 4 4"};
  for (const char *line : expected)
    EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
  // A good model must print no warning on standard output.
  EXPECT_EQ(r.out.find("VLX Warning"), std::string::npos);
}

TEST(VlxInfo, AMissingFileWarnsOnStandardErrorAndFails) {
  Scratch s;
  ProcessResult r = run_vlxinfo("/nonexistent/model.nff", s);
  // A missing file makes vlxinfo exit with status 1 and report only on standard error.
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("VLX Warning: Couldn't find file /nonexistent/model.nff"), std::string::npos)
      << r.err;
  EXPECT_EQ(r.out.find("VLX Warning"), std::string::npos) << r.out;
}

}  // namespace
