/* The SLP reader: one solid with per-vertex normals, two solids with a
 * colour change (both ways of starting the second solid), the scale,
 * facets past the vertex limit and with fewer normals than vertices,
 * every message, files cut at every offset or with flipped bytes, scene
 * and universe loading, and the counts vlxinfo prints. Fixtures are
 * written by the tests. */
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <random>
#include <string>
#include <vector>

#include "support/geometry_list.h"
#include "support/scratch.h"
#include "support/load_options.h"
#include "support/messages.h"
#include "support/nff_writer.h"
#include "support/process.h"
#include "vlx/geometry.h"
#include "vlx/mtable.h"
#include "vlx/node.h"
#include "vlx/object.h"
#include "vlx/slp.h"
#include "vlx/universe.h"

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

namespace {

// Each read parses the string with VLslp_readbytes under load options for the name "t.slp" and the
// given scale, then passes the returned list to geoms.hold. Several tests read more than once in
// one fixture and expect count() to report only the latest read's solids.
class SlpTest : public QuietUniverseTest {
 protected:
  // geoms is cleared before the base class tears down, so the held geometries are released while
  // the universe still exists.
  void TearDown() override {
    geoms.clear();
    QuietUniverseTest::TearDown();
  }
  VLgeomcell *read(const std::string &s, float scale = 1.0f) {
    VLloadoptions o = load_options("t.slp", scale);
    return geoms.hold(VLslp_readbytes(s.data(), s.size(), &o));
  }
  void free_list(void) { geoms.clear(); }
  int count(void) const { return geoms.count(); }
  VLgeometry *first(void) { return geoms.first(); }
  // Declaration order matters here: dir binds to scratch.dir and list binds to geoms.list, so each
  // reference must be declared after the member it names.
  ScratchDir scratch{"slp"};
  const std::string &dir = scratch.dir;
  /* A test may set VLMODELS: it is restored afterwards. */
  EnvVar models{"VLMODELS"};
  GeometryList geoms;
  VLgeomcell *&list = geoms.list;
};

/* A facet: normals, then its vertices. */
std::string facet(const std::vector<std::string> &normals,
                  const std::vector<std::string> &vertices) {
  // Normal lines go before "outer loop" and vertex lines inside it. An empty normals vector gives
  // a facet with no normal at all.
  std::string s = "facet\n";
  for (const std::string &n : normals) s += "  normal " + n + "\n";
  s += "  outer loop\n";
  for (const std::string &v : vertices) s += "    vertex " + v + "\n";
  return s + "  endloop\nendfacet\n";
}

// kTriangle lies in z = 0; kQuad is a 2 × 2 square at z = 1, so its polygons have four corners.
const std::vector<std::string> kTriangle = {"0 0 0", "1 0 0", "0 1 0"};
const std::vector<std::string> kQuad = {"0 0 1", "2 0 1", "2 2 1", "0 2 1"};

/* Polygons in file order (the list is newest first). */
std::vector<VLpoly *> polygons(const VLgeometry *g) {
  // Inserting each polygon at the front reverses the newest-first list. For example, a list C, B,
  // A comes out as A, B, C.
  std::vector<VLpoly *> out;
  for (VLpoly *p = g->polys; p; p = p->next) out.insert(out.begin(), p);
  return out;
}

/* A file that ends cleanly after "endsolid" (named or not, with or
 * without line ends) gives no warning; anything but a solid after it
 * still does. */
TEST_F(SlpTest, ACleanEndAfterEndsolidIsNoWarning) {
  // Every variant of the ending reads one solid. Only the stray "foo" line after "endsolid a" must
  // raise exactly one VLM_SLP_NO_NAME.
  const std::string solid = "solid a\n" + facet({}, kQuad);
  struct Case {
    const char *end;
    int warnings;
  } cases[] = {{"endsolid\n", 0},   {"endsolid a\n", 0},      {"endsolid a", 0},
               {"endsolid\n\n\n", 0}, {"endsolid a\nfoo\n", 1}};
  for (const Case &c : cases) {
    // This is called before each case, because fired_count is checked per case.
    record_messages();
    ASSERT_NE(read(solid + c.end), nullptr) << c.end;
    EXPECT_EQ(count(), 1) << c.end;
    EXPECT_EQ(fired_count(VLM_SLP_NO_NAME), c.warnings) << c.end;
  }
}

TEST_F(SlpTest, OneSolidOfOneWhiteTriangleWithItsNormals) {
  // There are three normals for three vertices. The loop below expects vertex i to carry normal i,
  // in file order.
  std::string s = "solid part\n" + facet({"0 0 1", "0 1 0", "1 0 0"}, kTriangle) + "endsolid\n";
  ASSERT_NE(read(s), nullptr);
  ASSERT_EQ(count(), 1);
  VLgeometry *g = first();
  EXPECT_STREQ(g->name, "part");
  ASSERT_EQ(g->npolys, 1);
  VLpoly *p = g->polys;
  // No colour line has been read yet, so the polygon takes white from its geometry's own mtable.
  EXPECT_EQ(p->colour, VLmtable_findcolor(g->mtable, 255, 255, 255));
  const float normals[3][3] = {{0, 0, 1}, {0, 1, 0}, {1, 0, 0}};
  const float positions[3][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  int i = 0;
  for (VLvertexref *r = p->vertices; r; r = r->next, ++i) {
    ASSERT_NE(r->vertex->normal, nullptr);
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(r->vertex->normal[k], normals[i][k]);
      EXPECT_EQ(r->vertex->position[k], positions[i][k]);
    }
  }
  // The count proves the vertex list holds exactly the three corners.
  EXPECT_EQ(i, 3);
  /* The file ends cleanly after "endsolid": no warning. */
  EXPECT_EQ(fired_count(VLM_SLP_NO_NAME), 0);
}

TEST_F(SlpTest, TwoSolidsAndAColourChange) {
  // The first triangle is white, the second red after "color 1 0 0", and the quad follows "color
  // 0.5 0.5 0.5". The test expects 127 per channel for 0.5, so 0.5 × 255 = 127.5 is taken down.
  const std::string body_a = facet({"0 0 1"}, kTriangle) + "color 1 0 0\n" +
                             facet({"0 0 1"}, kTriangle) + "color 0.5 0.5 0.5\n" +
                             facet({}, kQuad);
  // Solid b is a quad with one normal, followed by a comment line that must not raise
  // VLM_SLP_NO_NAME.
  const std::string body_b = facet({"0 0 -1"}, kQuad) + "// a comment\n";
  /* The second solid's name: after "endsolid" alone on its line, and
   * after an "endsolid" that names the first. */
  for (const std::string &between : {std::string("endsolid\nsolid b\n"),
                                     std::string("endsolid a\nsolid b\n")}) {
    record_messages();
    ASSERT_NE(read("solid a\n" + body_a + between + body_b + "endsolid b\n"), nullptr) << between;
    ASSERT_EQ(count(), 2) << between;
    // The first cell of the held list is solid a, the second solid b.
    VLgeometry *a = list->geometry, *b = list->next->geometry;
    EXPECT_STREQ(a->name, "a");
    EXPECT_STREQ(b->name, "b");
    std::vector<VLpoly *> pa = polygons(a);
    ASSERT_EQ(pa.size(), 3u);
    EXPECT_EQ(pa[0]->colour, VLmtable_findcolor(a->mtable, 255, 255, 255));
    EXPECT_EQ(pa[1]->colour, VLmtable_findcolor(a->mtable, 255, 0, 0));
    EXPECT_EQ(pa[2]->colour, VLmtable_findcolor(a->mtable, 127, 127, 127));
    EXPECT_EQ(pa[2]->ncorners, 4);
    // A facet with no normal lines leaves its vertices with a null normal.
    EXPECT_EQ(pa[2]->vertices->vertex->normal, nullptr);  /* no normal given */
    /* A new solid starts white again. */
    EXPECT_EQ(b->polys->colour, VLmtable_findcolor(b->mtable, 255, 255, 255));
    /* One normal for a facet of four: every vertex gets it. */
    for (VLvertexref *r = b->polys->vertices; r; r = r->next) {
      ASSERT_NE(r->vertex->normal, nullptr);
      EXPECT_EQ(r->vertex->normal[2], -1.0f);
    }
    EXPECT_EQ(fired_count(VLM_SLP_NO_NAME), 0);
  }
}

TEST_F(SlpTest, TheScaleMultipliesEveryCoordinate) {
  // With scale 2, x = 0.1 becomes 0.2 and z = 0.3 becomes 0.6.
  std::string s = "solid part\n" + facet({}, {"0.1 0.2 0.3", "1 0 0", "0 1 0"}) + "endsolid\n";
  ASSERT_NE(read(s, 2.0f), nullptr);
  VLvertex *v = first()->polys->vertices->vertex;
  EXPECT_FLOAT_EQ(v->position[0], 0.2f);
  EXPECT_FLOAT_EQ(v->position[2], 0.6f);
  ASSERT_NE(read(s, 1.0f), nullptr);
  v = first()->polys->vertices->vertex;
  // With scale 1 the exact EXPECT_EQ against 0.2f is used, so the parsed value must come through
  // unchanged.
  EXPECT_EQ(v->position[1], 0.2f);
}

// The facet has twelve corners and twelve normals while the limit is ten. The polygon keeps 10
// corners and the limit message fires once for the facet, not once per dropped vertex.
TEST_F(SlpTest, FacetsKeepTenVerticesAndNormals) {
  /* Twelve corners of a convex polygon and twelve normals: the first ten
   * of each are kept. */
  std::vector<std::string> normals(12, "0 0 1"), circle;
  const char *pts[] = {"10 0 0", "8 6 0", "6 8 0", "0 10 0", "-6 8 0", "-8 6 0",
                       "-10 0 0", "-8 -6 0", "-6 -8 0", "0 -10 0", "6 -8 0", "8 -6 0"};
  for (const char *p : pts) circle.push_back(p);
  ASSERT_NE(read("solid big\n" + facet(normals, circle) + "endsolid\n"), nullptr);
  EXPECT_EQ(first()->polys->ncorners, 10);
  EXPECT_EQ(fired_count(VLM_SLP_FACET_LIMIT), 1);
}

// Each case pairs a file with the message it must fire exactly once and the number of solids that
// survive. In "unknown", for example, the complete solid a is kept while solid b with "bogus" is
// not, giving 1.
TEST_F(SlpTest, EveryMessageFires) {
  struct Case {
    const char *what;
    std::string file;
    VLmsgid id;
    int solids;
  } cases[] = {
      {"empty", "// only a comment\n\n", VLM_SLP_NO_DATA, 0},
      {"not solid", "facet\n", VLM_SLP_NO_SOLID, 0},
      {"no name", "solid\n" + facet({}, kTriangle), VLM_SLP_NO_NAME, 0},
      {"unknown", "solid a\n" + facet({}, kTriangle) + "endsolid\nsolid b\nbogus\n",
       VLM_SLP_UNKNOWN, 1},
      {"colour", "solid a\n" + facet({}, kTriangle) + "endsolid\nsolid b\ncolor 1 x 0\n",
       VLM_TOK_FLOAT_INVALID, 1},
      {"colour missing", "solid a\ncolor 1\n", VLM_TOK_MISSING, 0},
      {"vertex", "solid a\n" + facet({}, {"0 0 0", "1 0 0", "0 1 0", "1 1 ,"}) + "endsolid\n",
       VLM_TOK_FLOAT_INVALID, 1},
      {"two corners", "solid a\n" + facet({}, {"0 0 0", "1 0 0"}) + "endsolid\n",
       VLM_GEOM_TOO_FEW, 0},
  };
  for (const Case &c : cases) {
    record_messages();
    read(c.file);
    EXPECT_EQ(count(), c.solids) << c.what;
    EXPECT_EQ(fired_count(c.id), 1) << c.what;
  }
}

// The test asserts nothing about the result. It passes if every truncated or corrupted file is
// read to completion.
TEST_F(SlpTest, FilesCutOrFlippedNeverBreakTheReader) {
  std::string good = "solid a\n" + facet({"0 0 1", "0 0 1", "0 0 1"}, kTriangle) +
                     "color 0.2 0.4 0.6\n" + facet({"0 0 1"}, kQuad) + "endsolid a\nsolid b\n" +
                     facet({}, kTriangle) + "endsolid b\n";
  // The cut runs from 0 to the full size inclusive, so both the empty string and the whole file
  // are read.
  for (size_t cut = 0; cut <= good.size(); ++cut) read(good.substr(0, cut));
  // The fixed seed 5 makes the 600 rounds repeat identically on every run. Each round replaces one
  // to four random bytes with any byte value, NUL included, and the scale alternates between 3 and
  // 1.
  std::mt19937 rng(5);
  for (int round = 0; round < 600; ++round) {
    std::string bad = good;
    int flips = 1 + int(rng() % 4);
    for (int k = 0; k < flips; ++k) bad[rng() % bad.size()] = char(rng() & 0xff);
    read(bad, round % 2 ? 1.0f : 3.0f);
  }
  SUCCEED();
}

TEST_F(SlpTest, SceneAndUniverseLoading) {
  std::string s = "solid a\n" + facet({}, kTriangle) + "endsolid\nsolid b\n" +
                  facet({}, kQuad) + "endsolid\n";
  // VLMODELS points at the scratch directory so the bare name "two.slp" is found. The models
  // member restores the variable afterwards.
  ASSERT_TRUE(write_file(dir + "/two.slp", s));
  setenv("VLMODELS", dir.c_str(), 1);
  VLnode *group = VLgroupnode_new(VLuniverse_getrootnode());
  VLnode *n = VLnode_load(group, "two.slp", 1.0f);
  ASSERT_NE(n, nullptr);
  // The returned node is named after the first solid, and the group gains one child per solid.
  EXPECT_STREQ(VLnode_getname(n), "a");
  EXPECT_EQ(VLnode_numchildren(group), 2);
  VLbounds b;
  // Loading into the universe makes one object per solid, each with one polygon, and one holder
  // per object.
  ASSERT_TRUE(VLuniverse_load("two.slp", &b, 2.0f));
  int made = 0;
  for (VLobject *o = VLuniverse_getobjects(); o; o = o->next) {
    ++made;
    EXPECT_EQ(o->geometry->npolys, 1);
  }
  EXPECT_EQ(made, 2);
  int holders = 0;
  for (VLobjectholder *h = VLuniverse_current()->holders; h; h = h->next) ++holders;
  EXPECT_EQ(holders, 2);
  /* The object list of the reader itself: reverse file order. */
  VLuniverse_clear();
  FILE *f = fopen((dir + "/two.slp").c_str(), "rb");
  // The reader's own list is in reverse file order, so its first cell holds solid b, the
  // four-cornered quad.
  VLobjectcell *objects = VLslp_read_objects(f, "two.slp", 1.0f, 0, 0);
  fclose(f);
  ASSERT_NE(objects, nullptr);
  ASSERT_NE(objects->next, nullptr);
  EXPECT_EQ(objects->next->next, nullptr);
  EXPECT_EQ(objects->object->geometry->npolys, 1);
  EXPECT_EQ(objects->object->geometry->polys->ncorners, 4);
  // Only the list cells are freed here, one by one.
  while (objects) {
    VLobjectcell *next = objects->next;
    free(objects);
    objects = next;
  }
}

/* --- vlxinfo --- */

long report_value(const std::string &out, const std::string &label) {
  // The leading newline means the label must start a line. The + 3 skips that newline, the colon
  // and the space; for example, "\nvertices: 19" yields 19. A missing label gives -1.
  size_t at = out.find("\n" + label + ": ");
  if (at == std::string::npos) return -1;
  return strtol(out.c_str() + at + label.size() + 3, nullptr, 10);
}

TEST_F(SlpTest, VlxinfoCountsWhatTheFixtureHolds) {
  struct Facet {
    std::vector<std::string> vertices;
    const char *colour;
  };
  // Solid s0 holds a triangle, a red quad and a triangle; s1 holds a green quad and a pentagon.
  // The loop sums 19 vertices, 5 polygons and 1 + 2 + 1 + 2 + 3 = 9 triangles, counting n − 2
  // triangles per polygon of n corners.
  const std::vector<std::vector<Facet>> solids = {
      {{kTriangle, nullptr}, {kQuad, "1 0 0"}, {kTriangle, nullptr}},
      {{kQuad, "0 1 0"}, {{"0 0 5", "1 0 5", "2 1 5", "1 2 5", "0 1 5"}, nullptr}},
  };
  std::string s;
  long vertices = 0, polygons = 0, triangles = 0;
  for (size_t i = 0; i < solids.size(); ++i) {
    s += "solid s" + std::to_string(i) + "\n";
    for (const Facet &f : solids[i]) {
      if (f.colour) s += std::string("color ") + f.colour + "\n";
      s += facet({}, f.vertices);
      vertices += long(f.vertices.size());
      polygons += 1;
      triangles += long(f.vertices.size()) - 2;
    }
    s += "endsolid\n";
  }
  std::string path = dir + "/model.slp";
  ASSERT_TRUE(write_file(path, s));
  // The path is single-quoted for the shell and stderr is discarded, so run.out holds only the
  // report that the checks below parse.
  ProgramRun run = run_command(std::string(VLX_BIN_DIR) + "/vlxinfo '" + path + "' 2>/dev/null");
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find(": SLP\n"), std::string::npos) << run.out;
  EXPECT_EQ(report_value(run.out, "geometries"), 2) << run.out;
  EXPECT_EQ(report_value(run.out, "vertices"), vertices) << run.out;
  EXPECT_EQ(report_value(run.out, "polygons"), polygons) << run.out;
  EXPECT_EQ(report_value(run.out, "triangles"), triangles) << run.out;
  EXPECT_EQ(report_value(run.out, "bounds"), 0) << run.out;
}

}  // namespace
