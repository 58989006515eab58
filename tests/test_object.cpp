/* Objects, sequences and portals: creation and principal axes, moves in the
 * three frames and the node matrix that places the geometry, fixed objects,
 * the per-frame flags in the loop and VLuniverse_ready, deletion from
 * either side, sequence stepping, and the portal crossing test. */
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <vector>

#include "object/loop.h"
#include "core/messages.h"
#include "universe/tasks.h"
#include "object/object_internal.h"
#include "scene/scene_internal.h"
#include "support/messages.h"
#include "vlx/geometry.h"
#include "vlx/node.h"
#include "vlx/object.h"
#include "vlx/universe.h"
#include "vlx/viewpoint.h"

namespace {

// Tolerance for float comparisons; the principal-axis test uses a looser 1e-3 because eigenvectors
// and extents come from a numerical solve.
const float kTol = 1e-4f;

using ObjectFixture = UniverseTest;

// Writes sin(angle/2) into the component at offset axis from x (0 = x, 1 = y, 2 = z), so x, y and
// z must lie next to each other in VLq; for example, axis 2 with angle π/2 gives {0, 0, 0.7071,
// 0.7071}.
VLq about_axis(int axis, float angle) {
  VLq q = {0, 0, 0, cosf(angle / 2)};
  (&q.x)[axis] = sinf(angle / 2);
  return q;
}

// Valid only when o->node is an object node, as the creation test checks through its type.
const VLm4 &node_matrix(VLobject *o) { return static_cast<VLobjectnode *>(o->node)->matrix; }

// Maps a point in geometry coordinates to world coordinates through the node matrix, the same
// placement the renderer draws with.
VLp3 placed(VLobject *o, const float p[3]) {
  VLp3 in = {p[0], p[1], p[2]}, out;
  VLm4_transformpoint(&in, &node_matrix(o), &out);
  return out;
}

void expect_near(const VLp3 &a, const VLp3 &b, float tol = kTol) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

/* The object's corners, its position and its geometry's box must all be
 * where the node matrix places the geometry (what the renderer draws). */
void expect_consistent(VLobject *o) {
  // Every object checked here carries a geometry, so a null geometry fails the test rather than
  // being skipped.
  VLgeometry *g = o->geometry;
  ASSERT_NE(g, nullptr);
  float min[3], max[3];
  // The local box is centre ± halfextents; a block of 2, 4, 6 gives min {-1,-2,-3} and max
  // {1,2,3}.
  for (int i = 0; i < 3; ++i) {
    min[i] = g->centre[i] - g->halfextents[i];
    max[i] = g->centre[i] + g->halfextents[i];
  }
  VLp3 box[8];
  // The corners are compared index by index, so _VLbox_corners must use the same corner order as
  // o->corners; this checks the order as well as the positions.
  _VLbox_corners(min, max, box);
  for (int i = 0; i < 8; ++i) {
    float p[3] = {box[i].x, box[i].y, box[i].z};
    expect_near(placed(o, p), o->corners[i]);
  }
  // built.pos is the local point that the node matrix must carry onto o->position.
  float origin[3] = {o->built.pos.x, o->built.pos.y, o->built.pos.z};
  expect_near(placed(o, origin), o->position);
}

// Packs the motion as translation x, y, z followed by quaternion x, y, z, w, the seven-float
// layout that VLobject_move reads.
void move(VLobject *o, VLp3 t, VLq r, int frame) {
  const float m[7] = {t.x, t.y, t.z, r.x, r.y, r.z, r.w};
  VLobject_move(o, m, frame);
}

}  // namespace

/* ---------- objects: creation, moves, fixed ---------- */

using ObjectTest = ObjectFixture;

TEST_F(ObjectTest, NewObjectHasDefaultsNodeAndGeometryCorners) {
  VLgeometry *g = VLgeometry_newblock(2, 4, 6, false);
  VLobject *o = VLobject_new(g);
  ASSERT_NE(o, nullptr);
  // With one object, the universe's list starts at it.
  EXPECT_EQ(VLuniverse_getobjects(), o);
  EXPECT_EQ(o->renderflags, VLOBJRENDER_DEFAULT);
  EXPECT_EQ(o->draw, nullptr);
  EXPECT_EQ(o->hidden, 0);
  EXPECT_FLOAT_EQ(o->orientation.w, 1.0f);
  EXPECT_FLOAT_EQ(o->spare.q.w, 1.0f);
  EXPECT_EQ(o->further[2], 1);
  EXPECT_EQ(o->further[3], 1);
  ASSERT_NE(o->node, nullptr);
  EXPECT_EQ(o->node->type, VLNODE_OBJECT);
  EXPECT_EQ(static_cast<VLobjectnode *>(o->node)->object, o);
  EXPECT_EQ(VLobject_getnode(o), o->node);
  /* corner 7 is the max corner, corner 0 the min corner */
  expect_near(o->corners[0], {-1, -2, -3});
  expect_near(o->corners[7], {1, 2, 3});
  // The corner index picks max per bit, with bit 0 for x, bit 1 for y and bit 2 for z: corner 2
  // (binary 010) is max y and min x and z.
  expect_near(o->corners[2], {-1, 2, -3});
  expect_consistent(o);
  // A geometry that already belongs to an object is refused, and the call returns null.
  EXPECT_EQ(VLobject_new(g), nullptr);  /* already carried by an object */
  // An object without geometry is allowed; the later tests use such objects as plain pose holders.
  VLobject *empty = VLobject_new(nullptr);
  ASSERT_NE(empty, nullptr);
  // The second object is linked after the first, so the list keeps creation order.
  EXPECT_EQ(o->next, empty);
}

TEST_F(ObjectTest, OwnFrameMoveAfterQuarterTurnAboutYGoesAlongTheTurnedXAxis) {
  VLobject *o = VLobject_new(VLgeometry_newblock(1, 1, 1, false));
  // A quarter turn about y, which carries the local x axis onto world ±z.
  VLq turn = about_axis(1, VLPI2);
  VLobject_setorientation(o, &turn);
  // Identity rotation: only the own-frame translation of 1 along local x takes effect.
  move(o, {1, 0, 0}, {0, 0, 0, 1}, VLFRAME_OWN);
  VLp3 axis, unit = {1, 0, 0};
  VLq_rotate(&unit, &turn, &axis);
  EXPECT_NEAR(fabsf(axis.z), 1.0f, kTol);  /* the library's x axis turned onto world z */
  expect_near(o->position, axis);
  expect_consistent(o);
}

// Each case gives the same motion in one frame and predicts the world motion: the translation is
// rotated by the frame's orientation F and the rotation becomes conj(F)·r·F; in the world frame
// the motion stands as given.
TEST_F(ObjectTest, MovesInEachFrameAgreeWithTheRotationConvention) {
  VLq base = about_axis(2, 0.7f);
  VLq vpq = about_axis(1, -1.1f);
  // A turned viewpoint, so that the viewpoint frame differs from the world frame.
  VLviewpoint_setorientation(VLuniverse_getviewpoint(), &vpq);
  struct Case {
    int frame;
    const VLq *frameq;  /* orientation the motion is expressed in; null: world */
  } cases[] = {{VLFRAME_OWN, &base}, {VLFRAME_WORLD, nullptr}, {VLFRAME_VIEWPOINT, &vpq}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.frame);
    VLobject *o = VLobject_new(VLgeometry_newblock(2, 1, 1, false));
    VLobject_setorientation(o, &base);
    VLp3 t = {0.5f, -2, 3};
    VLq r = about_axis(0, 0.4f);
    move(o, t, r, c.frame);
    VLp3 wt = t;
    VLq wr = r;
    if (c.frameq) {
      VLq_rotate(&t, c.frameq, &wt);
      // For a unit quaternion the conjugate is the inverse, so no division by the norm is needed.
      VLq conj = {-c.frameq->x, -c.frameq->y, -c.frameq->z, c.frameq->w};
      VLq_mult(&conj, &r, &wr);
      // This product order is the one the library's rotation convention needs; the expectation
      // below fails if the order is swapped.
      VLq_mult(&wr, c.frameq, &wr);
    }
    // The object starts at the origin with its pivot there, so its final position is just the
    // world translation.
    expect_near(o->position, wt);  /* position = pivot: rotation leaves it */
    /* A local point moves as the world motion says: p.R(base).R(wr) + t. */
    VLp3 local = {1, 2, 3}, before, after, expected;
    // The local point is turned by the starting orientation and then by the world rotation, and
    // the result must equal the point turned by the new orientation.
    VLq_rotate(&local, &base, &before);
    VLq_rotate(&before, &wr, &expected);
    VLq_rotate(&local, &o->orientation, &after);
    expect_near(after, expected);
    expect_consistent(o);
    // Deleted so that each case starts from a fresh object.
    VLobject_delete(o);
  }
}

TEST_F(ObjectTest, SetPositionAndOrientationMoveAboutThePivot) {
  VLobject *o = VLobject_new(VLgeometry_newblock(1, 1, 1, false));
  VLp3 p = {3, 4, 5};
  // Setting the position moves the pivot with it, so the later rotation turns about the new point.
  VLobject_setposition(o, &p);
  expect_near(o->position, p);
  expect_near(o->pivot, p);
  VLq q = about_axis(2, 1.0f);
  VLobject_setorientation(o, &q);
  EXPECT_NEAR(o->orientation.z, q.z, kTol);
  EXPECT_NEAR(o->orientation.w, q.w, kTol);
  // Rotation about the pivot leaves a position that equals the pivot unchanged.
  expect_near(o->position, p);
  expect_consistent(o);
}

TEST_F(ObjectTest, FixedObjectIgnoresEveryMove) {
  VLobject *o = VLobject_new(VLgeometry_newblock(1, 1, 1, false));
  VLobject_setfixed(o, true);
  // Exactly the fixed flag is set; no other flag goes with it.
  EXPECT_EQ(o->flags, VLOBJECT_FIXED);
  // A bitwise snapshot: a fixed object must not change even by rounding.
  VLobject before = *o;
  VLm4 m = node_matrix(o);
  VLp3 p = {1, 2, 3};
  VLq q = about_axis(0, 1.0f);
  VLobject_setposition(o, &p);
  VLobject_setorientation(o, &q);
  // Frames 0 to 2 are the three frames the move accepts; 3 is treated as unknown in a later test.
  for (int frame = 0; frame < 3; ++frame) move(o, {1, 1, 1}, q, frame);
  EXPECT_EQ(memcmp(&before.position, &o->position, sizeof o->position), 0);
  EXPECT_EQ(memcmp(&before.orientation, &o->orientation, sizeof o->orientation), 0);
  EXPECT_EQ(memcmp(before.corners, o->corners, sizeof o->corners), 0);
  EXPECT_EQ(memcmp(&m, &node_matrix(o), sizeof m), 0);
  // Clearing the flag makes setters work again.
  VLobject_setfixed(o, false);
  VLobject_setposition(o, &p);
  expect_near(o->position, p);
}

TEST_F(ObjectTest, InvalidQuaternionWarnsAndChangesNothing) {
  VLobject *o = VLobject_new(nullptr);
  VLq bad = {0.001f, 0, 0, 0.003f};
  // Every component here is below 0.004 in magnitude, so the quaternion is rejected with one
  // warning and the identity stays.
  VLobject_setorientation(o, &bad);
  EXPECT_EQ(fired_count(VLM_BAD_OBJECT_QUATERNION), 1);
  EXPECT_FLOAT_EQ(o->orientation.w, 1.0f);
  VLq small = {0, 0.003f, 0, 0.005f};  /* one component reaches 0.004: valid */
  VLobject_setorientation(o, &small);
  EXPECT_EQ(fired_count(VLM_BAD_OBJECT_QUATERNION), 1);
  VLq unit = small;
  // Valid quaternions are stored normalised, so the expectation normalises too.
  VLq_normalise(&unit);
  EXPECT_NEAR(o->orientation.y, unit.y, kTol);
  EXPECT_NEAR(o->orientation.w, unit.w, kTol);
}

TEST_F(ObjectTest, MotionsThatMoveNothingAreIgnored) {
  VLobject *o = VLobject_new(VLgeometry_newblock(1, 1, 1, false));
  VLobject before = *o;
  // Motions that must leave the pose bit-for-bit unchanged.
  const float none[][7] = {
      {0, 0, 0, 0, 0, 0, 1},        /* identity */
      {0, 0, 0, 0, 0, 0, 0},        /* no rotation at all */
      {5, 0, 0, 0, 0, 0, 0.001f},   /* translation with a degenerate rotation */
  };
  for (const auto &m : none) VLobject_move(o, m, VLFRAME_WORLD);
  // 3 is not a frame, so even the identity is dropped there.
  VLobject_move(o, none[0], 3);  /* unknown frame */
  const float shift[7] = {1, 0, 0, 0, 0, 0, 1};
  // Frame 7 is unknown too, so this real shift is also ignored.
  VLobject_move(o, shift, 7);
  EXPECT_EQ(memcmp(&before.position, &o->position, sizeof o->position), 0);
  EXPECT_EQ(memcmp(before.corners, o->corners, sizeof o->corners), 0);
  /* A non-unit rotation turns rigidly: the corners keep their distances. */
  const float scaled[7] = {0, 0, 0, 0, 0, 2, 2};
  VLobject_move(o, scaled, VLFRAME_WORLD);
  // Corners 0 and 7 are opposite ends of the box diagonal.
  VLp3 d = {o->corners[7].x - o->corners[0].x, o->corners[7].y - o->corners[0].y,
            o->corners[7].z - o->corners[0].z};
  EXPECT_NEAR(VLp3_length(&d), sqrtf(3.0f), kTol);
  expect_consistent(o);
}

TEST_F(ObjectTest, LastPoseRecordFollowsEveryMove) {
  VLobject *o = VLobject_new(nullptr);
  VLposq record = {};
  // The object writes its pose into this caller-owned record on each move.
  o->lastpose = &record;
  VLp3 p = {1, 2, 3};
  VLobject_setposition(o, &p);
  expect_near(record.pos, p);
  // The record started zeroed, so w = 1 shows that the whole pose was written, not just the
  // position.
  EXPECT_FLOAT_EQ(record.q.w, 1.0f);
}

/* ---------- objects from Geometry nodes, principal axes, bounds ---------- */

using ObjectFromNodeTest = ObjectFixture;

namespace {
/* An elongated block turned by q and moved to c, in a Geometry node under
 * the root. */
VLnode *turned_block(const VLq &q, VLp3 c, std::vector<VLp3> *world) {
  // A 4 × 1 × 0.5 block, longest along x, so its principal axes are distinct.
  VLgeometry *g = VLgeometry_newblock(4, 1, 0.5f, false);
  // Vertex edits are bracketed by begin and end; the world list is filled in vertex order so that
  // later tests can compare by index.
  VLgeometry_beginedit(g);
  for (VLvertex *v = g->vertices; v; v = v->next) {
    VLp3 p = {v->position[0], v->position[1], v->position[2]};
    VLq_rotate(&p, &q, &p);
    float np[3] = {p.x + c.x, p.y + c.y, p.z + c.z};
    VLvertex_setposition(g, v, np);
    world->push_back({np[0], np[1], np[2]});
  }
  VLgeometry_endedit(g);
  VLnode *root = VLuniverse_getrootnode();
  // Creates a root only if the universe has none, so several calls share one.
  if (!root) root = VLrootnode_new();
  VLnode *n = VLgeometrynode_new(root, g);
  // The object built from this node takes the name, as the bounds test checks.
  VLnode_setname(n, "slab");
  return n;
}
}  // namespace

// Unturned block centred at x = 10: corners span x 8..12, y ±0.5 and z ±0.25, and corner 5 (binary
// 101) is max x, min y, max z.
TEST_F(ObjectFromNodeTest, BoundsGivePositionPivotAndCorners) {
  std::vector<VLp3> world;
  VLq none = {0, 0, 0, 1};
  VLnode *n = turned_block(none, {10, 0, 0}, &world);
  // Second argument 0 here, 1 in the alignment test below.
  VLobject *o = VLobject_newfromnode(n, 0);
  ASSERT_NE(o, nullptr);
  expect_near(o->position, {10, 0, 0});
  expect_near(o->pivot, {10, 0, 0});
  expect_near(o->built.pos, o->position);
  expect_near(o->corners[0], {8, -0.5f, -0.25f});
  expect_near(o->corners[5], {12, -0.5f, 0.25f});
  ASSERT_NE(o->name, nullptr);
  EXPECT_STREQ(o->name, "slab");
  // A node that has already become an object cannot be turned into a second one.
  EXPECT_EQ(VLobject_newfromnode(n, 0), nullptr);  /* the node already has one */
  // The root is not a Geometry node, so no object is made from it.
  EXPECT_EQ(VLobject_newfromnode(VLuniverse_getrootnode(), 0), nullptr);
  expect_consistent(o);
}

TEST_F(ObjectFromNodeTest, AlignTurnsTheObjectToThePrincipalAxes) {
  std::vector<VLp3> world;
  VLq q1 = about_axis(2, 0.5f), q2 = about_axis(0, 0.3f), q;
  // Two rotations combined, so the long axis lies off every world axis.
  VLq_mult(&q1, &q2, &q);
  VLp3 c = {1, 2, 3};
  VLnode *n = turned_block(q, c, &world);
  VLgeometry *g = static_cast<VLgeometrynode *>(n)->geometry;
  VLobject *o = VLobject_newfromnode(n, 1);
  ASSERT_NE(o, nullptr);
  /* Ascending eigenvalues: the long axis (least inertia) becomes x. */
  VLp3 ox, oxw, longaxis, unit = {1, 0, 0};
  VLq_rotate(&unit, &o->orientation, &ox);
  VLq_rotate(&unit, &q, &longaxis);
  oxw = ox;
  // The eigenvector's sign is arbitrary, so only |dot| = 1 is required.
  EXPECT_NEAR(fabsf(VLp3_dot(&oxw, &longaxis)), 1.0f, 1e-3f);
  /* The geometry lies along the axes: its extents are the block's sizes. */
  float e[3];
  // After alignment the geometry is stored in the principal frame, so its extents are the block's
  // own 4, 1, 0.5.
  VLgeometry_getextents(g, e);
  EXPECT_NEAR(e[0], 4.0f, 1e-3f);
  EXPECT_NEAR(e[1], 1.0f, 1e-3f);
  EXPECT_NEAR(e[2], 0.5f, 1e-3f);
  /* Placed by the node matrix, every vertex is back where it was. */
  size_t i = 0;
  for (VLvertex *v = g->vertices; v; v = v->next, ++i) {
    // Guards the index, since the world list has one entry per vertex.
    ASSERT_LT(i, world.size());
    expect_near(placed(o, v->position), world[i], 1e-3f);
  }
  // The position is the block's centre c, where turned_block moved it.
  expect_near(o->position, c);
  expect_consistent(o);
}

TEST_F(ObjectFromNodeTest, ObjectNodeTakesTheGeometryNodesPlace) {
  std::vector<VLp3> world;
  VLq none = {0, 0, 0, 1};
  VLnode *n = turned_block(none, {0, 0, 0}, &world);
  VLnode *root = VLuniverse_getrootnode();
  VLgeometry *g = static_cast<VLgeometrynode *>(n)->geometry;
  VLobject *o = VLobject_newfromnode(n, 0);
  // The object node replaces the Geometry node under the root; the Geometry node is left with no
  // parent.
  ASSERT_EQ(VLnode_numchildren(root), 1);
  EXPECT_EQ(VLnode_getchild(root, 0), o->node);
  EXPECT_EQ(VLnode_numparents(n), 0);
  // The geometry is shared, not copied, so its count rises to 2.
  EXPECT_EQ(g->refcount, 2);  /* the Geometry node's and the object's */
  VLobject_delete(o);
  EXPECT_EQ(g->refcount, 1);
  // Deleting the object drops its reference and unlinks its node from the root.
  EXPECT_EQ(VLnode_numchildren(root), 0);
}

TEST_F(ObjectFromNodeTest, SceneBoundsPlaceTheGeometryByThePose) {
  VLnode *root = VLrootnode_new();
  VLnode *group = VLgroupnode_new(root);
  VLobject *o = VLobject_new(VLgeometry_newblock(4, 2, 2, false));
  ASSERT_TRUE(VLnode_addchild(group, VLobject_getnode(o)));
  float mid[3];
  ASSERT_TRUE(VLnode_getmidpoint(group, mid));
  // Before any move, the 4-wide block sits at the origin.
  EXPECT_NEAR(mid[0], 0.0f, kTol);
  VLp3 p = {10, 0, 0};
  VLobject_setposition(o, &p);
  VLq q = about_axis(2, VLPI2);
  VLobject_setorientation(o, &q);
  ASSERT_TRUE(VLnode_getmidpoint(group, mid));
  EXPECT_NEAR(mid[0], 10.0f, kTol);
  float c[3], h[3];
  ASSERT_TRUE(_VLobject_placedbox(o, c, h));
  // Half-extents 2, 1, 1 turned a quarter turn about z swap x and y.
  EXPECT_NEAR(h[0], 1.0f, kTol);  /* a quarter turn about z swaps x and y */
  EXPECT_NEAR(h[1], 2.0f, kTol);
  // An object without geometry has no box, so the call returns false.
  EXPECT_FALSE(_VLobject_placedbox(VLobject_new(nullptr), c, h));
}

TEST_F(ObjectFromNodeTest, NewObjectNodesGoUnderTheFirstRootWhenAsked) {
  VLnode *root = VLuniverse_getrootnode();
  if (!root) root = VLrootnode_new();
  VLobject *a = VLobject_new(nullptr);
  // Attaching new object nodes is off by default, so a stays outside the scene graph.
  EXPECT_EQ(VLnode_numchildren(root), 0);
  VLobject_setattachnew(true);
  VLobject *b = VLobject_new(nullptr);
  ASSERT_EQ(VLnode_numchildren(root), 1);
  EXPECT_EQ(VLnode_getchild(root, 0), b->node);
  // An object always gets its own node, attached or not.
  EXPECT_NE(a->node, nullptr);
}

/* ---------- objects in the loop ---------- */

using ObjectLoopTest = ObjectFixture;

namespace {
// File-level state, since the action callback takes no arguments.
VLobject *g_mover = nullptr;
int g_frame = 0;
void move_on_first_frame(void) {
  // Moves only on the first frame, so a second frame can show the moved flag going back down.
  if (g_frame++ == 0) {
    VLp3 p = {0, 1, 0};
    VLobject_setposition(g_mover, &p);
  }
}
VLobject *g_doomed = nullptr;
void request_delete(void) { VLobject_requestdelete(g_doomed); }
}  // namespace

TEST_F(ObjectLoopTest, ObjectMovedInTheActionIsFlaggedForOneFrame) {
  g_mover = VLobject_new(VLgeometry_newblock(1, 1, 1, false));
  VLobject *still = VLobject_new(nullptr);
  g_frame = 0;
  VLuniverse_setactions(move_on_first_frame);
  VLuniverse_go1();
  // The flag is set for the frame in which the action moved the object.
  EXPECT_EQ(g_mover->moved, 1);
  EXPECT_EQ(still->moved, 0);
  // Per-frame flags are already cleared once the frame ends.
  EXPECT_EQ(g_mover->frameflags, 0);
  // The translation sits in m[12..14], so m[13] is the y of 1 just set.
  EXPECT_NEAR(node_matrix(g_mover).m[13], 1.0f, kTol);
  VLuniverse_go1();
  EXPECT_EQ(g_mover->moved, 0);
}

TEST_F(ObjectLoopTest, ComparisonFlagsChangedObjectsAndClearsTheUnchangedFlag) {
  VLuniverse *u = VLuniverse_current();
  VLobject *o = VLobject_new(nullptr);
  VLobject *retired = VLobject_new(nullptr);
  // An object marked for retirement is left out of the comparison.
  retired->frameflags = VLOBJFRAME_RETIRE;
  u->unchanged = 1;
  _VLobjects_compare(u);
  // Nothing moved, so the unchanged state survives.
  EXPECT_EQ(u->unchanged, 1);  /* nothing moved */
  VLp3 p = {0, 0, 2};
  VLobject_setposition(o, &p);
  VLobject_setposition(retired, &p);
  _VLobjects_compare(u);
  EXPECT_EQ(u->unchanged, 0);
  EXPECT_EQ(o->frameflags, VLOBJFRAME_CHANGED);
  EXPECT_EQ(retired->frameflags, VLOBJFRAME_RETIRE);  /* not compared */
  // The flag pass turns a retire request into retired as well.
  _VLobjects_flags(u);
  EXPECT_EQ(retired->frameflags, VLOBJFRAME_RETIRE | VLOBJFRAME_RETIRED);
  // End of frame clears the changed flag, records moved, and leaves the retirement flags.
  _VLobjects_endframe(u);
  EXPECT_EQ(o->frameflags, 0);
  EXPECT_EQ(o->moved, 1);
  EXPECT_EQ(retired->frameflags, VLOBJFRAME_RETIRE | VLOBJFRAME_RETIRED);
}

TEST_F(ObjectLoopTest, DeleteRequestedInsideAFrameHappensAtTheObjectUpdate) {
  VLnode *root = VLrootnode_new();
  g_doomed = VLobject_new(VLgeometry_newblock(1, 1, 1, false));
  VLnode_addchild(root, g_doomed->node);
  VLobject *keep = VLobject_new(nullptr);
  VLuniverse_setactions(request_delete);
  VLuniverse_go1();
  // Cleared so that no later frame runs the callback on the deleted object.
  VLuniverse_setactions(nullptr);
  EXPECT_EQ(VLuniverse_getobjects(), keep);
  EXPECT_EQ(keep->next, nullptr);
  // The node that was added to the root left with the object.
  EXPECT_EQ(VLnode_numchildren(root), 0);
}

TEST_F(ObjectLoopTest, ReadyTakesNodeMatricesAndDeletesFlaggedObjects) {
  VLuniverse *u = VLuniverse_current();
  VLobject *o = VLobject_new(VLgeometry_newblock(1, 1, 1, false));
  VLobject *gone = VLobject_new(nullptr);
  gone->frameflags = VLOBJFRAME_DELETE;
  /* Someone placed the object through its node: a quarter turn and a shift. */
  VLm4 &m = static_cast<VLobjectnode *>(o->node)->matrix;
  VLq q = about_axis(1, VLPI2);
  VLm3 r;
  VLq_tom3(&q, &r);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) m.m[4 * i + j] = r.m[3 * i + j];
  // An x translation of 5.
  m.m[12] = 5;
  u->unchanged = 1;
  VLuniverse_ready();
  expect_near(o->position, {5, 0, 0});
  // q and -q are the same rotation, so magnitudes are compared.
  EXPECT_NEAR(fabsf(o->orientation.y), fabsf(q.y), kTol);
  EXPECT_TRUE(o->frameflags & VLOBJFRAME_CHANGED);
  EXPECT_EQ(u->unchanged, 0);
  // Ready also deletes objects flagged for deletion.
  EXPECT_EQ(o->next, nullptr);  /* the flagged one is gone */
  EXPECT_EQ(VLuniverse_getobjects(), o);
  expect_consistent(o);
  /* An untouched node gives no change. */
  _VLobjects_endframe(u);
  VLuniverse_ready();
  EXPECT_EQ(o->frameflags, 0);
}

TEST_F(ObjectLoopTest, ReadyWithoutObjectsOrHoldersDoesNothing) {
  EXPECT_FALSE(_VLuniverse_hasobjects(VLuniverse_current()));
  // With no objects this returns at once; the test only requires that it does not fail.
  VLuniverse_ready();
  VLobject *o = VLobject_new(nullptr);
  EXPECT_TRUE(_VLuniverse_hasobjects(VLuniverse_current()));
  ASSERT_NE(VLobjectholder_new(o), nullptr);
  VLuniverse_ready();
  // After ready, the universe's holder cursor sits on the first holder.
  EXPECT_EQ(VLuniverse_current()->holder, VLuniverse_current()->holders);
  VLobject_delete(o);
  // Deleting an object empties its holder rather than freeing the holder.
  EXPECT_EQ(VLuniverse_current()->holders->object, nullptr);
}

/* ---------- deletion from either side ---------- */

using ObjectDeleteTest = ObjectFixture;

TEST_F(ObjectDeleteTest, DeletingTheObjectDeletesItsNodeAndTheOtherWayRound) {
  VLnode *root = VLrootnode_new();
  VLobject *a = VLobject_new(VLgeometry_newblock(1, 1, 1, false));
  VLobject *b = VLobject_new(VLgeometry_newblock(1, 1, 1, false));
  VLobject *c = VLobject_new(nullptr);
  VLnode_addchild(root, a->node);
  VLnode_addchild(root, b->node);
  VLnode_addchild(root, c->node);
  // Deleting the object removes its node from the root.
  VLobject_delete(a);
  EXPECT_EQ(VLnode_numchildren(root), 2);
  EXPECT_EQ(VLuniverse_getobjects(), b);
  // Deleting the node takes the object off the list as well.
  VLnode_delete(b->node);
  EXPECT_EQ(VLuniverse_getobjects(), c);
  // Deleting the child by index does the same.
  VLnode_deletechild(root, 0);
  EXPECT_EQ(VLuniverse_getobjects(), nullptr);
  EXPECT_EQ(VLnode_numchildren(root), 0);
  // A null object is accepted and does nothing.
  VLobject_delete(nullptr);
}

TEST_F(ObjectDeleteTest, ObjectUnderAnotherObjectsNodeGoesWithIt) {
  VLuniverse *u = VLuniverse_current();
  VLobject *outer = VLobject_new(nullptr);
  VLobject *inner = VLobject_new(nullptr);
  VLobject *other = VLobject_new(nullptr);
  // Nests inner's node under outer's, as a file reader would.
  _VLnode_link(outer->node, inner->node, nullptr);  /* as a reader nests them */
  outer->frameflags = VLOBJFRAME_DELETE;
  inner->frameflags = VLOBJFRAME_DELETE;
  // Both flagged objects go in one pass, whatever their nesting; only the third object remains.
  _VLobjects_flags(u);
  EXPECT_EQ(VLuniverse_getobjects(), other);
  EXPECT_EQ(other->next, nullptr);
}

TEST_F(ObjectDeleteTest, ClearingTheUniverseDeletesAllContent) {
  VLobject *o = VLobject_new(VLgeometry_newblock(1, 1, 1, false));
  VLobjectholder_new(o);
  VLnode *nodes[2] = {VLgroupnode_new(nullptr), VLgroupnode_new(nullptr)};
  VLsequence_new(nodes, 2, 0.0, VLSEQ_REPEAT);
  VLgeometry *g = VLgeometry_newrectangle(2, 2, false);
  VLportal_new(g->polys, "next.wrl");
  // The portal holds a reference, so this delete does not free the rectangle.
  VLgeometry_delete(g);  /* the portal keeps it alive */
  VLuniverse_clear();
  VLuniverse *u = VLuniverse_current();
  EXPECT_EQ(u->objects, nullptr);
  EXPECT_EQ(u->holders, nullptr);
  EXPECT_EQ(u->sequences, nullptr);
  EXPECT_EQ(u->portals, nullptr);
  // The sequence's nodes are handed back enabled when the universe is cleared.
  EXPECT_TRUE(nodes[0]->flags & VLNODEFLAG_ENABLED);  /* handed back as they were */
}

/* ---------- sequences ---------- */

namespace {
class SequenceTest : public ObjectFixture {
 protected:
  VLnode *nodes[3] = {};
  void SetUp() override {
    ObjectFixture::SetUp();
    VLnode *root = VLrootnode_new();
    // Three group nodes under a fresh root, each shown or hidden by the enabled flag.
    for (VLnode *&n : nodes) n = VLgroupnode_new(root);
  }
  /* Index of the one node shown, -1 for none, -2 for several. */
  int shown(int count = 3) {
    int at = -1;
    for (int i = 0; i < count; ++i)
      if (nodes[i]->flags & VLNODEFLAG_ENABLED) at = at == -1 ? i : -2;
    return at;
  }
  void update() { _VLsequences_update(VLuniverse_current()); }
};
}  // namespace

TEST_F(SequenceTest, StepsThroughTheListByMode) {
  struct Case {
    uint32_t mode;
    int expected[8];
  } cases[] = {
      {0, {0, 1, 2, 2, 2, 2, 2, 2}},
      {VLSEQ_REVERSE, {0, 1, 2, 2, 2, 2, 2, 2}},
      {VLSEQ_REPEAT, {0, 1, 2, 0, 1, 2, 0, 1}},
      {VLSEQ_REPEAT | VLSEQ_REVERSE, {0, 1, 2, 1, 0, 1, 2, 1}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.mode);
    VLsequence *s = VLsequence_new(nodes, 3, 0.0, c.mode);
    ASSERT_NE(s, nullptr);
    // Creating a sequence shows nothing until the first update.
    EXPECT_EQ(shown(), -1);
    for (int step = 0; step < 8; ++step) {
      update();
      EXPECT_EQ(shown(), c.expected[step]) << "step " << step;
    }
    // Only a non-repeating sequence reaches finished.
    EXPECT_EQ((s->state & VLSEQ_FINISHED) != 0, !(c.mode & VLSEQ_REPEAT));
    VLsequence_delete(s);
    // The deleted sequence leaves the list within two updates.
    update();
    update();
    EXPECT_EQ(VLuniverse_current()->sequences, nullptr);
  }
}

TEST_F(SequenceTest, SingleNodeReversingSequenceStaysOnIt) {
  // Bouncing over one node has nowhere to go, so node 0 stays shown.
  VLsequence_new(nodes, 1, 0.0, VLSEQ_REPEAT | VLSEQ_REVERSE);
  for (int i = 0; i < 4; ++i) {
    update();
    EXPECT_EQ(shown(1), 0);
  }
}

TEST_F(SequenceTest, IntervalHoldsTheStep) {
  // An interval of 1000 in the units of laststep, so the next step is not yet due.
  VLsequence *s = VLsequence_new(nodes, 3, 1000.0, VLSEQ_REPEAT);
  update();
  EXPECT_EQ(shown(), 0);  /* the first update shows the first node */
  update();
  EXPECT_EQ(shown(), 0);
  // Moving the last step back by a whole interval makes the next step due.
  s->laststep -= 1000.0;
  update();
  EXPECT_EQ(shown(), 1);
}

TEST_F(SequenceTest, StopHidesAndDeleteFreesAndMarksTasks) {
  VLsequence *s = VLsequence_new(nodes, 3, 0.0, VLSEQ_REPEAT);
  // A task bound to the sequence, so deleting the sequence must mark it deleted.
  VLtask *t = _VLtask_new([](void *) {}, nullptr, 0, s);
  update();
  update();
  EXPECT_EQ(shown(), 1);
  VLsequence_stop(s);
  // Stop takes effect at the next update and hides every node.
  update();
  EXPECT_EQ(shown(), -1);
  EXPECT_TRUE(s->state & VLSEQ_STOPPED);
  update();
  EXPECT_EQ(shown(), -1);  /* stays stopped */
  VLsequence_delete(s);
  EXPECT_TRUE(t->deleted);
  update();
  EXPECT_EQ(VLuniverse_current()->sequences, nullptr);
  // Deletion re-enables the nodes that the sequence had hidden.
  for (VLnode *n : nodes) EXPECT_TRUE(n->flags & VLNODEFLAG_ENABLED);
}

TEST_F(SequenceTest, RefusesBadArgumentsAndForgetsDestroyedNodes) {
  VLnode *withnull[2] = {nodes[0], nullptr};
  // Refused: zero nodes, a null entry, a negative interval and a null array.
  EXPECT_EQ(VLsequence_new(nodes, 0, 0.0, 0), nullptr);
  EXPECT_EQ(VLsequence_new(withnull, 2, 0.0, 0), nullptr);
  EXPECT_EQ(VLsequence_new(nodes, 3, -1.0, 0), nullptr);
  EXPECT_EQ(VLsequence_new(nullptr, 3, 0.0, 0), nullptr);
  VLsequence *s = VLsequence_new(nodes, 3, 0.0, VLSEQ_REPEAT);
  // The sequence forgets the node before it is destroyed, so its slot becomes null and the updates
  // step over it.
  _VLsequences_forgetnode(nodes[1]);
  VLnode_delete(nodes[1]);
  for (int i = 0; i < 4; ++i) update();  /* steps over the gap */
  EXPECT_EQ(s->nodes[1], nullptr);
}

/* ---------- portals ---------- */

namespace {
class PortalTest : public ObjectFixture {
 protected:
  VLgeometry *rect = nullptr;
  VLportal *portal = nullptr;
  void SetUp() override {
    ObjectFixture::SetUp();
    // The half-diagonal of a 4 × 4 square is √(2² + 2²) ≈ 2.83.
    rect = VLgeometry_newrectangle(4, 4, false);  /* z = 0, radius 2.83 */
    portal = VLportal_new(rect->polys, "beyond.wrl");
    VLgeometrynode_new(nullptr, rect);  /* the node owns the first reference */
  }
  // Places the universe's viewpoint, the point whose crossing the portal tests.
  void at(float x, float y, float z) {
    VLp3 p = {x, y, z};
    VLviewpoint_setposition(VLuniverse_getviewpoint(), &p);
  }
};
}  // namespace

TEST_F(PortalTest, CrossingCountsOnlyThroughThePlaneWithinTheRadius) {
  struct Case {
    const char *what;
    VLp3 from, to;
    bool crossed;
  } cases[] = {
      {"through the middle", {0, 0, -1}, {0, 0, 1}, true},
      {"back again", {0, 0, 1}, {0.5f, 0.5f, -0.5f}, true},
      {"outside the radius", {5, 0, -1}, {5, 0, 1}, false},
      {"same side", {0, 0, -1}, {0, 0, -0.2f}, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // Resets the stored side, so the first test in each case has nothing to compare against.
    portal->previous = 0.0f;
    at(c.from.x, c.from.y, c.from.z);
    EXPECT_FALSE(VLportal_crossed(portal));  /* first test: no previous side */
    at(c.to.x, c.to.y, c.to.z);
    // A crossing needs a change of side between two tests and must fall within the radius; x = 5
    // lies outside 2.83.
    EXPECT_EQ(VLportal_crossed(portal), c.crossed);
  }
}

TEST_F(PortalTest, MovedObjectCarriesItsPortalPlane) {
  VLobject *o = VLobject_new(rect);
  VLp3 p = {0, 0, 5};
  // The portal's polygon moves with the object, to the plane z = 5.
  VLobject_setposition(o, &p);
  at(0, 0, -1);
  // Records the starting side.
  VLportal_crossed(portal);
  at(0, 0, 1);
  // z = 1 is still on the same side of z = 5.
  EXPECT_FALSE(VLportal_crossed(portal));  /* the plane is at z = 5 now */
  at(0, 0, 6);
  EXPECT_TRUE(VLportal_crossed(portal));
}

TEST_F(PortalTest, LoopTakesTheFirstActiveCrossedPortal) {
  VLuniverse *u = VLuniverse_current();
  VLportal *second = VLportal_new(rect->polys, "second.wrl");
  // An inactive portal is skipped, so the second one, on the same polygon, answers.
  portal->active = 0;
  at(0, 0, -1);
  EXPECT_EQ(_VLportal_crossed(u), nullptr);
  at(0, 0, 1);
  EXPECT_STREQ(_VLportal_crossed(u), "second.wrl");
  /* In the loop a crossing loads the target; this one does not exist. */
  at(0, 0, -1);
  // Crossing back inside the loop tries to load the second portal's target, which fails and fires
  // one message.
  VLuniverse_go1();
  EXPECT_EQ(fired_count(VLM_PORTAL_FAILED), 1);
  VLportal_delete(second);
  // Deleting the second portal leaves only the first.
  EXPECT_EQ(u->portals, portal);
  EXPECT_EQ(VLportal_new(nullptr, "x"), nullptr);
  // A portal needs both a polygon and a target.
  EXPECT_EQ(VLportal_new(rect->polys, nullptr), nullptr);
}
