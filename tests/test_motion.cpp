/* Motion links and paths: link creation rules and deletion with their
 * targets, sensor motion per frame, path files (round trip and every bad
 * case), playing through the loop, end modes, locks, recording, node
 * targets and markers. */
#include <gtest/gtest.h>

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <random>
#include <string>
#include <vector>

#include "core/messages.h"
#include "motion/motion_internal.h"
#include "support/messages.h"
#include "vlx/geometry.h"
#include "vlx/motion.h"
#include "vlx/node.h"
#include "vlx/universe.h"
#include "vlx/viewpoint.h"

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

namespace {

class MotionTest : public QuietUniverseTest {
 protected:
  void SetUp() override {
    QuietUniverseTest::SetUp();
    // The root node and viewpoint are taken after the base setup, so they belong to the current
    // universe.
    root = VLuniverse_getrootnode();
    vp = VLuniverse_getviewpoint();
  }
  /* A path of n records at x = 1..n, turned by 0.1 x i about y. */
  VLpath *line_path(int n) {
    // The rotation about y is 0.1 × i radians, stored as a half angle of 0.05 × i. Records are
    // appended in order, so the first record has x = 1 and the last has x = n.
    VLpath *p = VLpath_new(nullptr);
    for (int i = 1; i <= n; ++i) {
      VLp3 pos = {float(i), 0, 0};
      VLq q = {0, sinf(0.05f * i), 0, cosf(0.05f * i)};
      VLpath_addrecord(p, VLpathrecord_new(&pos, &q));
    }
    return p;
  }
  static int paths(void) {
    int n = 0;
    // This counts every path in the current universe, including those created by the library while
    // reading files.
    for (VLpath *p = VLuniverse_current()->paths; p; p = p->next) ++n;
    return n;
  }
  static int links(void) {
    int n = 0;
    for (VLmotionlink *l = VLuniverse_current()->motionlinks; l; l = l->next) ++n;
    return n;
  }
  std::string temp_file(const std::string &text) {
    // mkstemp replaces the XXXXXX with a unique suffix and opens the file. Its name is kept so
    // that the destructor can unlink it after the test.
    char path[] = "/tmp/vlxpathXXXXXX";
    int fd = mkstemp(path);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(write(fd, text.data(), text.size()), ssize_t(text.size()));
    close(fd);
    temps_.push_back(path);
    return path;
  }
  ~MotionTest() override {
    for (const std::string &t : temps_) unlink(t.c_str());
  }

  VLnode *root = nullptr;
  VLviewpoint *vp = nullptr;
  std::vector<std::string> temps_;
};

class PathTest : public MotionTest {};

int sensor_a, sensor_b;  /* stand for sensors: links only keep the pointer */

}  // namespace

/* ---------- links ---------- */

TEST_F(MotionTest, LinkCreationRules) {
  VLpath *path = VLpath_new(nullptr);
  // A new link starts with scale 1, enabled, and with pathflag clear.
  VLmotionlink *a = VLmotionlink_new(path, vp, VLSOURCE_PATH, VLTARGET_VIEWPOINT);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->scale, 1.0f);
  EXPECT_EQ(a->enabled, 1);
  EXPECT_EQ(a->pathflag, 0);
  // A second link with the same source and target is refused.
  EXPECT_EQ(VLmotionlink_new(path, vp, VLSOURCE_PATH, VLTARGET_VIEWPOINT), nullptr);

  record_messages();
  // VLmotionlink_new refuses a sensor source aimed at an object or a light, and each refusal fires
  // VLM_LINK_ILLEGAL_TOTYPE.
  EXPECT_EQ(VLmotionlink_new(&sensor_a, vp, 0, VLTARGET_OBJECT), nullptr);
  EXPECT_EQ(VLmotionlink_new(&sensor_a, vp, 0, VLTARGET_LIGHT), nullptr);
  EXPECT_EQ(fired_count(VLM_LINK_ILLEGAL_TOTYPE), 2);
  // A null source or a null target is refused.
  EXPECT_EQ(VLmotionlink_new(nullptr, vp, 0, 0), nullptr);
  EXPECT_EQ(VLmotionlink_new(&sensor_a, nullptr, 0, 0), nullptr);

  VLnode *group = VLgroupnode_new(root);
  VLnode *movable = VLmovablegeometrynode_new(root, VLgeometry_newblock(1, 1, 1, false));
  // A group node is not accepted as a movable target. A movable geometry node is.
  EXPECT_EQ(VLmotionlink_new(&sensor_a, group, 0, VLTARGET_MOVABLE), nullptr);
  VLmotionlink *m = VLmotionlink_new(&sensor_a, movable, 0, VLTARGET_MOVABLE);
  ASSERT_NE(m, nullptr);

  /* Node paths must end in an Xform or a movable node. */
  VLnode *x = VLxformnode_new(group);
  VLnodelink *tox[2] = {group->firstlink, x->firstlink};
  VLnodelink *togroup[1] = {group->firstlink};
  // The good path ends at the Xform under the group; the bad one stops at the group itself.
  VLnodepath good = {tox, 2}, bad = {togroup, 1};
  VLmotionlink *np = VLmotionlink_new(&sensor_a, &good, 0, VLTARGET_NODEPATH);
  ASSERT_NE(np, nullptr);
  // A node-path link sets pathflag and is expected to carry frame 1, even though 0 was passed.
  EXPECT_EQ(np->pathflag, 1);
  EXPECT_EQ(np->frame, 1);
  EXPECT_EQ(VLmotionlink_new(&sensor_a, &bad, 0, VLTARGET_NODEPATH), nullptr);

  // VLmotionlink_newany marks its source as a sensor and keeps the frame it is given, here 3.
  VLmotionlink *any = VLmotionlink_newany(&sensor_b, &sensor_a, 3, VLTARGET_OBJECT);
  ASSERT_NE(any, nullptr);
  EXPECT_EQ(any->sourcekind, VLSOURCE_SENSOR);
  EXPECT_EQ(any->frame, 3);
  // Target code 6 is refused.
  EXPECT_EQ(VLmotionlink_newany(&sensor_a, vp, 0, 6), nullptr);

  /* Oldest first, linked both ways. */
  VLmotionlink *l = VLuniverse_current()->motionlinks;
  EXPECT_EQ(l, a);
  EXPECT_EQ(l->next, m);
  EXPECT_EQ(m->previous, a);
  EXPECT_EQ(links(), 4);
}

TEST_F(MotionTest, LinksGoWithTheirTargetsAndSources) {
  VLnode *x = VLxformnode_new(root);
  VLnode *movable = VLmovablegeometrynode_new(root, VLgeometry_newblock(1, 1, 1, false));
  VLnode *sep = VLsepnode_new(root);
  VLnode *inner = VLxformnode_new(sep);
  VLnodelink *chain[2] = {sep->firstlink, inner->firstlink};
  VLnodepath np = {chain, 2};
  VLpath *path = VLpath_new(nullptr);
  ASSERT_NE(VLmotionlink_new(path, x, 1, VLTARGET_XFORM), nullptr);
  ASSERT_NE(VLmotionlink_new(&sensor_a, movable, 0, VLTARGET_MOVABLE), nullptr);
  ASSERT_NE(VLmotionlink_new(&sensor_a, &np, 0, VLTARGET_NODEPATH), nullptr);
  ASSERT_NE(VLmotionlink_new(path, vp, 1, VLTARGET_VIEWPOINT), nullptr);
  ASSERT_NE(VLmotionlink_new(&sensor_b, vp, 0, VLTARGET_VIEWPOINT), nullptr);
  // Links: path to x, sensor_a to movable, sensor_a to the node path, path to the viewpoint, and
  // sensor_b to the viewpoint.
  EXPECT_EQ(links(), 5);
  VLnode_delete(x);
  EXPECT_EQ(links(), 4);
  VLnode_delete(movable);
  EXPECT_EQ(links(), 3);
  // Deleting the Separator also deletes the Xform under it that ends the node path, and that link
  // goes with it.
  VLnode_delete(sep);          /* the node path's end goes with it */
  EXPECT_EQ(links(), 2);
  // Deleting the path removes its remaining link, the one to the viewpoint. Its Xform link already
  // went with x.
  VLpath_delete(path);
  EXPECT_EQ(links(), 1);
  // VLmotionlink_deletetarget removes the last link, sensor_b to the viewpoint.
  VLmotionlink_deletetarget(vp);
  EXPECT_EQ(links(), 0);
}

TEST_F(MotionTest, SensorMotionFollowsTheFrame) {
  const float s = sinf(0.25f * VLPI), c = cosf(0.25f * VLPI);
  VLq quarter = {0, s, 0, c};  /* 90 degrees about y */
  VLp3 t = {1, 0, 0};
  struct Case {
    int frame;
    VLp3 moved;                /* the translation that results */
  } cases[] = {{VLLINKFRAME_OWN, {0, 0, 0}}, {VLLINKFRAME_PARENT, {1, 0, 0}}};
  // In the node's own frame the translation is turned by the same quarter turn, so the expected
  // move is computed with VLq_rotate. In the parent frame it stays (1,0,0).
  VLq_rotate(&t, &quarter, &cases[0].moved);  /* along the node's own, turned x axis */
  for (const Case &cs : cases) {
    VLnode *x = VLxformnode_new(root);
    VLmotionlink *l = VLmotionlink_newany(&sensor_a, x, cs.frame, VLTARGET_XFORM);
    _VLmotionlink_applysensor(l, &t, &quarter);
    VLm4 m;
    VLq q;
    VLxformnode_getmatrix(x, &m);
    VLxformnode_getorientation(x, &q);
    EXPECT_NEAR(m.m[12], cs.moved.x, 1e-5f) << cs.frame;
    EXPECT_NEAR(m.m[13], cs.moved.y, 1e-5f) << cs.frame;
    EXPECT_NEAR(m.m[14], cs.moved.z, 1e-5f) << cs.frame;
    // Only the magnitude is compared, since the quaternion q and -q describe the same turn.
    EXPECT_NEAR(fabsf(q.y), s, 1e-5f) << cs.frame;
  }
  /* Relative to the reference viewpoint: its axes turn the translation. */
  VLviewpoint_setorientation(vp, &quarter);
  VLmotionlink *l = VLmotionlink_newany(&sensor_a, vp, 1, VLTARGET_VIEWPOINT);
  VLq none = {0, 0, 0, 1};
  _VLmotionlink_applysensor(l, &t, &none);
  VLp3 want;
  VLq_rotate(&t, &quarter, &want);
  EXPECT_NEAR(vp->position.x, want.x, 1e-5f);
  EXPECT_NEAR(vp->position.z, want.z, 1e-5f);
}

TEST_F(MotionTest, ConstraintsClampTheMove) {
  VLnode *x = VLxformnode_new(root);
  VLmotionlink *l = VLmotionlink_newany(&sensor_a, x, VLLINKFRAME_PARENT, VLTARGET_XFORM);
  // Axis 3 is refused, and so is a range whose minimum is above its maximum.
  EXPECT_FALSE(VLmotionlink_addconstraint(l, VLCONSTRAIN_POSITION, 3, 0, 1));
  EXPECT_FALSE(VLmotionlink_addconstraint(l, VLCONSTRAIN_POSITION, 0, 1, 0));
  ASSERT_TRUE(VLmotionlink_addconstraint(l, VLCONSTRAIN_POSITION, 0, -1, 2));
  ASSERT_TRUE(VLmotionlink_addconstraint(l, VLCONSTRAIN_ANGLE, 1, -0.5f, 0.5f));
  VLp3 t = {5, 3, 0};
  VLq turn = {0, sinf(0.5f), 0, cosf(0.5f)};  /* 1 radian about y */
  // x is clamped from 5 to the limit 2, and the unconstrained y keeps 3. The 1 radian turn is
  // clamped to 0.5, recovered below as twice atan2 of y and w.
  _VLmotionlink_applysensor(l, &t, &turn);
  VLm4 m;
  VLq q;
  VLxformnode_getmatrix(x, &m);
  VLxformnode_getorientation(x, &q);
  EXPECT_FLOAT_EQ(m.m[12], 2.0f);
  EXPECT_FLOAT_EQ(m.m[13], 3.0f);
  EXPECT_NEAR(2.0f * atan2f(q.y, q.w), 0.5f, 1e-5f);
}

TEST_F(MotionTest, DisabledAndSensorlessLinksDoNotMove) {
  VLnode *x = VLxformnode_new(root);
  VLmotionlink *l = VLmotionlink_newany(&sensor_a, x, 3, VLTARGET_XFORM);
  // While the link is disabled, three frames leave the node where it is.
  VLmotionlink_enable(l, false);
  EXPECT_EQ(l->enabled, 0);
  for (int i = 0; i < 3; ++i) VLuniverse_go1();
  VLmotionlink_enable(l, true);
  // Even after the link is enabled again, no sensor family is available to drive it, so x stays 0.
  VLuniverse_go1();  /* no sensor family: no motion */
  VLm4 m;
  VLxformnode_getmatrix(x, &m);
  EXPECT_EQ(m.m[12], 0.0f);
}

/* ---------- path files ---------- */

TEST_F(PathTest, FileRoundTrip) {
  VLpath *p = VLpath_new(nullptr);
  // The values include a repeating fraction, a large negative, a tiny value and negative zero, so
  // every record tests that the saved text reads back to the same float.
  const float values[] = {1.0f / 3.0f, -12345.678f, 1e-7f, 0.1f, 7.0f, -0.0f, 3e5f};
  for (int i = 0; i < 4; ++i) {
    // Each record takes a window of three consecutive values, so neighbouring records share values
    // in shifted places.
    VLp3 pos = {values[i], values[i + 1], values[i + 2]};
    VLq q = {values[i + 3] * 0.1f, 0.5f, -0.5f, 0.70710677f};
    VLpath_addrecord(p, VLpathrecord_new(&pos, &q));
  }
  std::string file = temp_file("");
  ASSERT_TRUE(VLpath_save(p, file.c_str()));
  // A loaded path starts stopped with its current record at the first one, and it goes to the head
  // of the universe's path list.
  VLpath *back = VLpath_load(file.c_str(), nullptr);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->count, 4);
  EXPECT_EQ(back->state, VLPATH_STOPPED);
  EXPECT_EQ(back->current, back->first);
  EXPECT_EQ(VLuniverse_current()->paths, back);  /* newest first */
  const VLpathrecord *a = p->first, *b = back->first;
  for (; a && b; a = a->next, b = b->next) {
    EXPECT_EQ(a->position.x, b->position.x);
    EXPECT_EQ(a->position.y, b->position.y);
    EXPECT_EQ(a->position.z, b->position.z);
    EXPECT_EQ(a->orientation.x, b->orientation.x);
    EXPECT_EQ(a->orientation.w, b->orientation.w);
    EXPECT_EQ(b->path, back);
  }
  // Both walks must end together, so the loaded path has the same length as the saved one.
  EXPECT_EQ(a, nullptr);
  EXPECT_EQ(b, nullptr);
  EXPECT_EQ(back->last->previous->next, back->last);
}

TEST_F(PathTest, FileFormat) {
  std::string text =
      "path record v.2 anything after it\n1\n"
      "Posi  0.000000 1.500000 -10.000000\n"
      "Orie  0.000000 0.000000 0.000000 1.000000\n";
  // Text after "v.2" on the header line is ignored. Two spaces after "Posi" and "Orie" are
  // accepted.
  VLpath *p = VLpath_read("fly.pth", text.data(), text.size(), nullptr);
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(p->count, 1);
  EXPECT_EQ(p->first->position.y, 1.5f);
  EXPECT_EQ(p->first->position.z, -10.0f);
  EXPECT_EQ(p->first->orientation.w, 1.0f);

  std::string file = temp_file("");
  ASSERT_TRUE(VLpath_save(p, file.c_str()));
  FILE *f = fopen(file.c_str(), "r");
  char saved[256] = {};
  size_t got = fread(saved, 1, sizeof saved - 1, f);
  fclose(f);
  // Saving writes the header without the trailing words and writes numbers in their shortest form:
  // "1.500000" becomes "1.5" and "0.000000" becomes "0".
  EXPECT_EQ(std::string(saved, got), "path record v.2\n1\nPosi  0 1.5 -10\nOrie  0 0 0 1\n");
}

TEST_F(PathTest, BadFilesKeepNothing) {
  struct Case {
    const char *text;
    const char *warning;
  } cases[] = {
      {"path record v.1\n0\n", VLTXT_PATH_NOT_PATH},
      {"", VLTXT_PATH_NOT_PATH},
      /* Broken after the header: one warning, nothing kept. */
      {"path record v.2\n3\nPosi 1 2 3\nOrie 0 0 0 1\nPosi 1 2 3\nOrie 0 0 0 1\n",
       VLTXT_PATH_BAD_RECORD},
      {"path record v.2\n1\nPosi 1 2\nOrie 0 0 0 1\n", VLTXT_PATH_BAD_RECORD},
      {"path record v.2\n1\nPosi 1 2 3 4\nOrie 0 0 0 1\n", VLTXT_PATH_BAD_RECORD},
      {"path record v.2\n1\nOrie 0 0 0 1\nPosi 1 2 3\n", VLTXT_PATH_BAD_RECORD},
      {"path record v.2\n1\nPosi 1 2 nan\nOrie 0 0 0 1\n", VLTXT_PATH_BAD_RECORD},
      {"path record v.2\n1\nPosi 1 2 3\nOrie 0 inf 0 1\n", VLTXT_PATH_BAD_RECORD},
      {"path record v.2\n2\nPosi 1 2 3\nOrie 0 0 0 1\n\x01\xfe\x7f junk\n", VLTXT_PATH_BAD_RECORD},
      {"path record v.2\n-1\n", VLTXT_PATH_BAD_COUNT},
      {"path record v.2\nmany\n", VLTXT_PATH_BAD_COUNT},
      {"path record v.2\nnan\n", VLTXT_PATH_BAD_COUNT},
      {"path record v.2\n99999999999999999999\n", VLTXT_PATH_BAD_COUNT},
      {"path record v.2\n", VLTXT_PATH_BAD_COUNT},
  };
  for (const Case &c : cases) {
    record_messages();
    std::string text = c.text;
    EXPECT_EQ(VLpath_read("bad.pth", text.data(), text.size(), nullptr), nullptr) << c.text;
    // Every bad file must produce exactly one message, and the null-warning branch expects none at
    // all.
    EXPECT_EQ(fired().size(), c.warning ? 1u : 0u) << c.text;
    if (c.warning) {
      EXPECT_EQ(fired_count(c.warning), 1) << c.text;
    }
    // A rejected read must leave no partial path in the universe's list.
    EXPECT_EQ(paths(), 0) << c.text;
  }
  record_messages();
  EXPECT_EQ(VLpath_load("/nonexistent/fly.pth", nullptr), nullptr);
  EXPECT_EQ(fired_count(VLM_PATH_NOT_FOUND), 1);
  // A null name returns null.
  EXPECT_EQ(VLpath_load(nullptr, nullptr), nullptr);
  std::string notpath = temp_file("//lights\n");
  EXPECT_EQ(VLpath_load(notpath.c_str(), nullptr), nullptr);
  EXPECT_EQ(fired_count(VLM_PATH_NOT_PATH), 1);
  // VLpath_save returns false when the file cannot be created, firing VLM_PATH_SYSTEM_ERROR.
  EXPECT_FALSE(VLpath_save(VLpath_new(nullptr), "/nonexistent/dir/out.pth"));
  EXPECT_EQ(fired_count(VLM_PATH_SYSTEM_ERROR), 1);
}

TEST_F(PathTest, FilesFoundAlongTheModelPath) {
  std::string file = temp_file("path record v.2\n0\n");
  std::string dir = file.substr(0, file.rfind('/')), name = file.substr(file.rfind('/') + 1);
  const char *old = getenv("VLMODELS");
  std::string saved = old ? old : "";
  // The missing directory comes first, so the search has to move on to the temporary file's
  // directory.
  setenv("VLMODELS", ("/nonexistent;" + dir).c_str(), 1);
  VLpath *p = VLpath_load(name.c_str(), nullptr);
  // VLMODELS is restored before any assertion, so a failure cannot leave it changed for later
  // tests.
  if (old) setenv("VLMODELS", saved.c_str(), 1);
  else unsetenv("VLMODELS");
  ASSERT_NE(p, nullptr);
  // A file that declares 0 records loads as an empty path.
  EXPECT_EQ(p->count, 0);
}

TEST_F(PathTest, TruncatedAndJunkBytes) {
  VLpath *good = line_path(6);
  std::string file = temp_file("");
  ASSERT_TRUE(VLpath_save(good, file.c_str()));
  VLpath_delete(good);
  FILE *f = fopen(file.c_str(), "rb");
  std::string bytes(4096, '\0');
  bytes.resize(fread(&bytes[0], 1, bytes.size(), f));
  fclose(f);
  // Every prefix of the saved six-record file is tried, from zero bytes up to one byte short of
  // the whole.
  for (size_t n = 0; n < bytes.size(); ++n) {
    record_messages();
    VLpath *p = VLpath_read("cut.pth", bytes.data(), n, nullptr);
    if (p) {
      /* Only a cut in the last number can still read as a whole file. */
      EXPECT_GT(n, bytes.size() - 12) << n;
      VLpath_delete(p);
    } else {
      /* Every cut says why the path is gone: not a path file, or broken
       * after its header. */
      EXPECT_EQ(fired().size(), 1u) << n;
    }
  }
  // The fixed seed makes the junk repeatable. Each round changes 1 to 5 bytes, and every fourth
  // round uses the header followed by 0 to 299 copies of a single byte.
  std::mt19937 rng(7);
  for (int round = 0; round < 200; ++round) {
    std::string junk = bytes;
    for (int k = 0; k < 1 + round % 5; ++k) junk[rng() % junk.size()] = char(rng());
    if (round % 4 == 0) junk = "path record v.2\n" + std::string(size_t(rng() % 300), char(rng()));
    if (VLpath *p = VLpath_read("junk.pth", junk.data(), junk.size(), nullptr)) VLpath_delete(p);
  }
  // Whatever the junk, each successful read is deleted, so none may be left in the list.
  EXPECT_EQ(paths(), 0);
}

TEST_F(PathTest, ZeroOrientationsWarnOnceAndKeepTheOneBefore) {
  struct Case {
    const char *orientations[3];
    float w[3];       /* the loaded records' w */
    int warnings;
  } cases[] = {
      {{"0 0 0 1", "0 0 0 0", "0 0 0 0"}, {1, 1, 1}, 1},
      {{"0 0 0 0", "0 0 0.6 0.8", "0.001 0 0 0"}, {1, 0.8f, 0.8f}, 1},
      {{"0 0 0.6 0.8", "0 0 0.6 0.8", "0 0 0.6 0.8"}, {0.8f, 0.8f, 0.8f}, 0},
  };
  for (const Case &c : cases) {
    std::string text = "path record v.2\n3\n";
    for (const char *o : c.orientations) text += std::string("Posi 0 0 -5\nOrie ") + o + "\n";
    SCOPED_TRACE(text);
    record_messages();
    VLpath *p = VLpath_read("zero.pth", text.data(), text.size(), nullptr);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(fired_count(VLM_PATH_ZERO_ORIENTATION), c.warnings);
    int i = 0;
    for (const VLpathrecord *r = p->first; r; r = r->next, ++i) EXPECT_EQ(r->orientation.w, c.w[i]);
    /* Playing it to the end warns no more. */
    VLpath_play(p);
    for (int frame = 0; frame < 6; ++frame) VLuniverse_go1();
    EXPECT_EQ(fired().size(), size_t(c.warnings));
    VLpath_delete(p);
  }
}

/* ---------- playing ---------- */

TEST_F(PathTest, PlayingMovesTheViewpointThroughTheLoop) {
  VLpath *p = line_path(5);
  VLpath_rewind(p);
  ASSERT_NE(VLmotionlink_new(p, vp, VLSOURCE_PATH, VLTARGET_VIEWPOINT), nullptr);
  // Before VLpath_play the link is not applied, so x stays 0.
  VLuniverse_go1();
  EXPECT_EQ(vp->position.x, 0.0f);       /* not playing yet */
  VLpath_play(p);
  EXPECT_TRUE(VLpath_isplaying(p));
  for (int frame = 2; frame <= 5; ++frame) {
    VLuniverse_go1();                    /* advanced before it is applied */
    // Each frame advances before it applies, so the first frame after play shows record 2. Its
    // turn about y has a half angle of 0.05 × 2, giving y = sin(0.1).
    EXPECT_EQ(vp->position.x, float(frame));
    EXPECT_NEAR(vp->orientation.y, sinf(0.05f * frame), 1e-6f);
  }
  // Past the last record the path holds record 5 and stops, and further frames do not move the
  // viewpoint.
  VLuniverse_go1();                      /* the end: record 5 again, stopped */
  EXPECT_EQ(vp->position.x, 5.0f);
  EXPECT_FALSE(VLpath_isplaying(p));
  VLuniverse_go1();
  EXPECT_EQ(vp->position.x, 5.0f);
}

TEST_F(PathTest, EndModesAndSpeed) {
  struct Case {
    uint16_t endmode;
    int speed;
    // Five records with x 1..5. Speed 2 from record 1 gives 3, 5 and then holds at 5. REPEAT wraps
    // to 1. REPEAT with REVERSE bounces and shows the end records twice. Speed 0 moves one record
    // per frame. Speed -1 shows record 1 twice. Speed 7 jumps straight to 5.
    std::vector<float> seen;   /* x of the record applied, frame by frame */
  } cases[] = {
      {0, 2, {3, 5, 5}},
      {VLPATH_REPEAT, 2, {3, 5, 1, 3}},
      {VLPATH_REPEAT | VLPATH_REVERSE, 2, {3, 5, 5, 3, 1, 1, 3}},
      {0, 0, {2, 3}},
      {0, -1, {1, 1}},
      {VLPATH_REVERSE, 7, {5}},
  };
  for (const Case &c : cases) {
    VLpath *p = line_path(5);
    ASSERT_NE(VLmotionlink_new(p, vp, VLSOURCE_PATH, VLTARGET_VIEWPOINT), nullptr);
    // The end mode and speed are set directly on the path once its link exists, before play.
    p->endmode = c.endmode;
    p->speed = c.speed;
    VLpath_play(p);
    for (size_t i = 0; i < c.seen.size(); ++i) {
      VLpath_playframe(p);
      EXPECT_EQ(vp->position.x, c.seen[i]) << "mode " << c.endmode << " speed " << c.speed
                                           << " frame " << i;
    }
    if (c.endmode == VLPATH_REVERSE) {
      EXPECT_EQ(p->state, VLPATH_STOPPED);
      // REVERSE without REPEAT stops at the end with its direction turned backward.
      EXPECT_EQ(p->direction, VLPATH_BACKWARD);  /* turned round for the next play */
    }
    VLpath_delete(p);
  }
}

TEST_F(PathTest, SingleStepAndWarnings) {
  VLpath *p = line_path(3);
  // VLpath_setplaying puts the path into single-step mode. One frame advances one record, to x =
  // 2, and then stops.
  VLpath_setplaying(p);
  EXPECT_EQ(p->state, VLPATH_STEPPING);
  VLuniverse_go1();
  EXPECT_EQ(vp->position.x, 2.0f);  /* no link: the current viewpoint */
  EXPECT_EQ(p->state, VLPATH_STOPPED);
  VLpath_play(p);
  // After the current record is deleted, VLpath_playframe reports VLM_PATH_CURRENT_INVALID. A null
  // path fires VLM_PATH_INVALID.
  VLpathrecord_delete(p->current);
  record_messages();
  VLpath_playframe(p);
  EXPECT_EQ(fired_count(VLM_PATH_CURRENT_INVALID), 1);
  VLpath_playframe(nullptr);
  EXPECT_EQ(fired_count(VLM_PATH_INVALID), 1);
  EXPECT_EQ(p->count, 2);
  VLpath *empty = VLpath_new(nullptr);
  // A path with no records does not start playing.
  VLpath_play(empty);
  EXPECT_FALSE(VLpath_isplaying(empty));
}

TEST_F(PathTest, LockedPositionOnlyTurns) {
  VLpath *p = line_path(3);
  VLmotionlink_new(p, vp, VLSOURCE_PATH, VLTARGET_VIEWPOINT);
  p->locks = VLPATH_LOCKPOSITION;
  VLpath_play(p);
  // The first frame reaches record 2. The position lock keeps x at 0, and the orientation takes
  // that record's sin(0.1).
  VLpath_playframe(p);
  EXPECT_EQ(vp->position.x, 0.0f);
  EXPECT_NEAR(vp->orientation.y, sinf(0.1f), 1e-6f);
  p->locks = VLPATH_LOCKORIENTATION | VLPATH_LOCKY;
  // With the orientation lock and VLPATH_LOCKY, the position moves on to record 3's x = 3 while
  // the turn stays at record 2's.
  VLpath_playframe(p);
  EXPECT_EQ(vp->position.x, 3.0f);
  EXPECT_NEAR(vp->orientation.y, sinf(0.1f), 1e-6f);
}

/* ---------- node targets ---------- */

TEST_F(PathTest, PlacesXformsAndNodePaths) {
  VLnode *sep = VLsepnode_new(root);
  VLnode *x = VLxformnode_new(root);  /* after the Separator: not above its content */
  VLnode *shift = VLxformnode_new(sep);
  // The Xform ahead of "end" inside the Separator adds 10 along x. The node path's end has to
  // cancel it to land at the record.
  float ten[3] = {10, 0, 0};
  VLxformnode_settranslation(shift, ten);
  VLnode *end = VLxformnode_new(sep);
  VLnodelink *chain[2] = {sep->firstlink, end->firstlink};
  VLnodepath np = {chain, 2};
  VLpath *p = line_path(2);
  ASSERT_NE(VLmotionlink_new(p, x, VLSOURCE_PATH, VLTARGET_XFORM), nullptr);
  ASSERT_NE(VLmotionlink_new(p, &np, VLSOURCE_PATH, VLTARGET_NODEPATH), nullptr);
  VLpath_play(p);
  VLpath_playframe(p);
  VLm4 m;
  VLxformnode_getmatrix(x, &m);
  // One frame advances to record 2, so x is placed at 2. With links present the viewpoint is not
  // moved.
  EXPECT_EQ(m.m[12], 2.0f);
  EXPECT_EQ(vp->position.x, 0.0f);  /* links applied: not the viewpoint */
  /* The node path's accumulated transform places its end at the record. */
  ASSERT_TRUE(VLnodepath_gettransform(chain, 2, &m));
  EXPECT_NEAR(m.m[12], 2.0f, 1e-5f);
  EXPECT_NEAR(m.m[13], 0.0f, 1e-5f);
  VLxformnode_getmatrix(end, &m);
  // The accumulated transform is 2, so the end's own translation is 2 - 10 = -8.
  EXPECT_NEAR(m.m[12], -8.0f, 1e-5f);
}

/* ---------- recording ---------- */

namespace {
// The action callback takes no arguments, so the viewpoint it moves is kept here.
VLviewpoint *g_walker;
void walk(void) {
  VLp3 pos = g_walker->position;
  // Each frame's action moves the viewpoint 1 along z, so after frame k it sits at z = k.
  pos.z += 1.0f;
  VLviewpoint_setposition(g_walker, &pos);
}
}  // namespace

TEST_F(PathTest, RecordingSamplesEveryInterval) {
  VLpath *p = VLpath_new(nullptr);
  p->interval = 2;
  g_walker = vp;
  VLuniverse_setactions(walk);
  VLpath_record(p, nullptr);
  EXPECT_EQ(p->state, VLPATH_RECORDING);
  for (int i = 0; i < 5; ++i) VLuniverse_go1();
  VLuniverse_setactions(nullptr);
  VLpath_stop(p);
  // With interval 2 over five frames, samples are taken at frames 1, 3 and 5. Their z values 1, 3
  // and 5 show that each frame's action runs before it is sampled.
  ASSERT_EQ(p->count, 3);  /* frames 1, 3 and 5 */
  EXPECT_EQ(p->first->position.z, 1.0f);
  EXPECT_EQ(p->first->next->position.z, 3.0f);
  EXPECT_EQ(p->last->position.z, 5.0f);
  VLpathrecord *r = p->first;
  // Adding a record that already belongs to a path is refused, so the count stays at 3.
  VLpath_addrecord(p, r);   /* already in a path: refused */
  EXPECT_EQ(p->count, 3);
}

TEST_F(PathTest, RecordingFollowsTheLinkTarget) {
  VLnode *x = VLxformnode_new(root);
  float at[3] = {4, 5, 6};
  VLxformnode_settranslation(x, at);
  VLmotionlink *l = VLmotionlink_newany(&sensor_a, x, 0, VLTARGET_XFORM);
  VLpath *p = VLpath_new(nullptr);
  VLpath_record(p, l);
  // One frame records the linked Xform's translation (4,5,6) and not the viewpoint.
  VLpath_recordframe(p);
  ASSERT_EQ(p->count, 1);
  EXPECT_EQ(p->first->position.y, 5.0f);
  VLmotionlink_delete(l);
  // Deleting the link clears the path's recordlink.
  EXPECT_EQ(p->recordlink, nullptr);
}

/* ---------- markers ---------- */

TEST_F(PathTest, MarkersFollowTheRecords) {
  VLpath *p = line_path(3);
  VLgeometry *g = VLgeometry_newblock(0.1f, 0.1f, 0.1f, false);
  p->markergeometry = g;
  int before = VLnode_numchildren(root);
  // VLpath_showmarkers adds one node named "VLMarker" under the root for each record. Its user
  // field points at the record, and it is placed at the record, so the second marker sits at x =
  // 2.
  VLpath_showmarkers(p, true);
  ASSERT_EQ(VLnode_numchildren(root), before + 3);
  VLnode *m = VLnode_getchild(root, before + 1);
  EXPECT_STREQ(VLnode_getname(m), "VLMarker");
  EXPECT_EQ(m->user, p->first->next);
  VLm4 mat;
  VLxformnode_getmatrix(m, &mat);
  EXPECT_EQ(mat.m[12], 2.0f);
  VLp3 pos = {9, 0, 0};
  // A record added while markers are shown gets its own marker. Hiding the markers removes all
  // four.
  VLpath_addrecord(p, VLpathrecord_new(&pos, nullptr));
  EXPECT_EQ(VLnode_numchildren(root), before + 4);
  VLpath_showmarkers(p, false);
  EXPECT_EQ(VLnode_numchildren(root), before);

  /* Markers the scene deletes are forgotten. */
  VLpath_showmarkers(p, true);
  // When the scene deletes the marker nodes, the motion state's count of marker nodes drops to 0,
  // so hiding them again has nothing left to delete.
  VLscene_deleteall(0);
  EXPECT_EQ(_VLmotion().markernodes, 0);
  VLpath_showmarkers(p, false);
  VLpath_delete(p);
  VLgeometry_delete(g);
}
