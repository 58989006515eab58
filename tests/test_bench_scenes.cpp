/* The benchmark's scenes and measurements inside one process: polygon
 * counts of the scenes, the ripple's source sequence and phase rule, the
 * reports' lines under a controlled clock, and the scenes' pixels through
 * the device's general program and its variants. */
#include <gtest/gtest.h>

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>

#include <string>
#include <vector>

#include "bench.h"
#include "core/state.h"
#include "geometry/state.h"
#include "core/messages.h"
#include "device/device.h"
#include "support/image_fixtures.h"
#include "support/messages.h"
#include "vlx/vlx.h"

namespace {

// Milliseconds returned by fake_clock. measure() adds each measurement's total to it and nothing
// resets it, so it only grows over the whole test process.
int64_t g_ms = 100000;
// Installed as the clock source only by measure(); TearDown removes it again with
// _VLclock_setsource(nullptr).
int64_t fake_clock(void) { return g_ms; }

/* The texts of the messages recorded since record_messages(), joined. */
std::string printed(void) {
  std::string s;
  // Messages are joined in the order fired() lists them, with no separator added, so a report's
  // own newlines decide where its lines break.
  for (const FiredMessage &m : fired()) s += m.text;
  return s;
}

// Each test starts from a freshly assigned Bench record with bench_startup already run. Startup's
// printing is captured and thrown away, so it never reaches the test output.
class BenchScenes : public UniverseTest {
 protected:
  void SetUp() override {
    UniverseTest::SetUp();
    // The shared record is reset before startup, so settings such as quads, multiplier or the
    // rendering flags left by an earlier test cannot leak into this one.
    bench() = Bench();
    testing::internal::CaptureStdout();
    bench_startup();
    testing::internal::GetCapturedStdout();
  }
  void TearDown() override {
    // The fake clock is dropped before the record is reset, so no later test reads a g_ms that has
    // been frozen or moved by this one.
    _VLclock_setsource(nullptr);
    bench() = Bench();
    UniverseTest::TearDown();
  }
  int frame_polys(void) {
    // One universe step draws the current scene, and only then is the window's polygon count read.
    // Without it the count would belong to the previous frame.
    VLuniverse_go1();
    return VLwindow_numpolys(bench().window);
  }
  /* Runs a measurement to completion with the clock advancing by total_ms
   * over it, and returns what it printed. */
  std::string measure(int64_t total_ms) {
    // Order matters here. The clock is installed before bench_measure starts, and recording begins
    // after it, so only text printed while the measurement runs and reports is collected. Ten
    // frames pass at one frozen time, then the clock jumps by total_ms, and one more frame
    // follows. The reports then read as ten frames over total_ms: for example, 1000 ms gives 10.00
    // frames/s.
    _VLclock_setsource(fake_clock);
    testing::internal::CaptureStdout();
    bench_measure();
    record_messages();
    for (int i = 0; i < 10; ++i) VLuniverse_go1();
    g_ms += total_ms;
    VLuniverse_go1();
    testing::internal::GetCapturedStdout();
    return printed();
  }
};

}  // namespace

// The cases fit a grid side of ten times size, times one polygon per cell for quads or two for
// triangles, times the multiplier. For example: size 9 gives 90 by 90 = 8100; size 1 with
// triangles gives 2 × 100 = 200; size 2 with multiplier 3 gives 400 × 3 = 1200; multiplier 0 gives
// 0.
TEST_F(BenchScenes, GridSizesGiveTheirPolygonCounts) {
  struct Case { int size; bool quads; int multiplier; int polys; };
  const Case cases[] = {{1, true, 1, 100}, {9, true, 1, 8100}, {1, false, 1, 200},
                        {2, true, 0, 0}, {2, true, 3, 1200}};
  for (const Case &c : cases) {
    bench().quads = c.quads;
    bench().multiplier = c.multiplier;
    bench_gridscene(c.size);
    EXPECT_EQ(frame_polys(), c.polys) << c.size << (c.quads ? " quads x" : " triangles x")
                                      << c.multiplier;
  }
}

/* Every geometry gets a material table of its own that the universe keeps
 * after the geometry is gone; a scene change deletes its scene's tables, so
 * a long run that changes scenes keeps a flat table list. */
TEST_F(BenchScenes, ChangingScenesKeepsTheMaterialTableListFlat) {
  // Counts the universe's material tables by walking the singly linked list from _VLgeom().tables.
  auto tables = [] {
    int n = 0;
    for (VLmtable *t = _VLgeom().tables; t; t = t->next) ++n;
    return n;
  };
  bench_gridscene(3);
  // The count after a single grid scene is the baseline that every round must return to, whatever
  // scenes, signs and multipliers came in between.
  const int after_grid = tables();
  for (int i = 0; i < 3; ++i) {
    // The sign alternates each round (-4, 4, -4), and quads alternates with it, so both overwrite
    // orders and both polygon kinds are covered.
    bench_overwritescene(i % 2 ? 4 : -4);
    bench_setmultiplier(2);
    bench().quads = i % 2;
    bench_gridscene(3);
    bench_ripplescene();
    bench_gridscene(3);
    EXPECT_EQ(tables(), after_grid) << "round " << i;
  }
}

TEST_F(BenchScenes, VertexFlagsSelectTheGridVariant) {
  bench_gridscene(1);
  // Each flags value from 0 to 3 must select the switch child with the same index.
  for (int flags = 0; flags < 4; ++flags) {
    bench_setvertexflags(uint8_t(flags));
    EXPECT_EQ(static_cast<VLswitchnode *>(bench().scenenode)->which, flags);
  }
}

TEST_F(BenchScenes, OverwriteLayersStandAtTheirDepthsInBothOrders) {
  // For c = -2 the separator holds two layers, the first at depth 1 and the second at depth 0. For
  // c = 16, layer k stands at depth k. Either way a frame draws exactly one polygon per layer.
  for (int c : {2, -2, 16}) {
    bench_overwritescene(c);
    VLnode *sep = VLnode_getchild(bench().scenenode, 0);
    ASSERT_NE(sep, nullptr);
    int n = VLnode_numchildren(sep);
    ASSERT_EQ(n, c < 0 ? -c : c);
    for (int k = 0; k < n; ++k) {
      VLgeometry *g = static_cast<VLgeometrynode *>(VLnode_getchild(sep, k))->geometry;
      float expect = c > 0 ? float(k) : float(n - 1 - k);
      EXPECT_FLOAT_EQ(g->centre[2], expect) << c << " layer " << k;
    }
    EXPECT_EQ(VLuniverse_getwindows()->projection, VLPROJ_PARALLEL);
    EXPECT_EQ(frame_polys(), n);
  }
}

TEST_F(BenchScenes, RippleSourcesFollowTheirSequenceAndWrap) {
  bench_ripplescene();
  Bench &b = bench();
  // The starting source counts as the first of the six that are collected.
  std::vector<std::pair<int, int>> sources{{b.ripplecolumn, b.ripplerow}};
  float before = 0;
  while (sources.size() < 6) {
    // A change in ripplecount marks a new ripple. The phase read before that step must be above
    // 5.9 and at most 6.0.
    int count = b.ripplecount;
    before = b.ripplephase;
    bench_ripplestep();
    if (b.ripplecount != count) {
      /* A new ripple starts only once the accumulated phase exceeds 6.0. */
      EXPECT_LE(before, 6.0f);
      EXPECT_GT(before + 0.1f, 6.0f);
      sources.emplace_back(b.ripplecolumn, b.ripplerow);
    }
  }
  // Columns rise by 7 and rows fall by 3, until the column wraps from 22 to 0 and the row wraps
  // from 3 to 29.
  const std::vector<std::pair<int, int>> expect{{15, 15}, {22, 12}, {0, 9},
                                                {7, 6},   {14, 3},  {21, 29}};
  EXPECT_EQ(sources, expect);
  /* The surface moved away from the plane. */
  float p[3], highest = 0;
  // Every ripple vertex is read back from the geometry, and the largest height off the plane must
  // exceed 0.01.
  for (VLvertex *v : b.ripplevertices) {
    VLvertex_getposition(b.ripplegeometry, v, p);
    highest = fmaxf(highest, fabsf(p[2]));
  }
  EXPECT_GT(highest, 0.01f);
}

TEST_F(BenchScenes, ReportALinesForTrianglesAndExactRates) {
  bench().quads = false;
  // Size 3 with triangles gives a 30 by 30 grid, which is 900 × 2 = 1800 polygons.
  bench_gridscene(3);
  /* 3.072 s: pixel rate exactly 1.0, printed with four decimals. */
  std::string out = measure(3072);
  EXPECT_NE(out.find("\n---------------------------------------\nModel: 30 by 30 grid of: triangles\n"),
            std::string::npos) << out;
  EXPECT_NE(out.find("Elapsed Time(sec): 3.07\n"), std::string::npos) << out;
  EXPECT_NE(out.find("Render Area Height(pixels): 480 Width(pixels): 640\n"), std::string::npos);
  EXPECT_NE(out.find("Pixels/window: 307200\n# of Polygons: 1800\nPixels/Poly: 170.67\n\n"),
            std::string::npos) << out;
  EXPECT_NE(out.find("Megapixels/Sec: 1.0000\n"), std::string::npos) << out;
  EXPECT_NE(out.find("Polygons in last frame: 1800\n"), std::string::npos) << out;
  EXPECT_NE(out.find("Vertex: Normals On\tColors On\nPrebuild Off\n"), std::string::npos);
  EXPECT_EQ(out.find("Texture memory"), std::string::npos);   /* texturing off */
  EXPECT_EQ(out.find("WARNING"), std::string::npos);          /* 3.26 frames/s */
  EXPECT_NE(out.find("*******************************************\n"), std::string::npos);
}

// Exactly ten frames in one second must not raise the frame-rate warning. A measurement with no
// elapsed time must still produce a report, printing 0.00 s and the high frame rate warning.
TEST_F(BenchScenes, FrameRateOfTenGivesNoWarningAndZeroTimeDoesNotTrap) {
  bench_gridscene(1);
  std::string out = measure(1000);
  EXPECT_NE(out.find("Framerate(frames/sec): 10.00\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("WARNING"), std::string::npos) << out;
  out = measure(0);
  EXPECT_NE(out.find("Elapsed Time(sec): 0.00\n"), std::string::npos) << out;
  EXPECT_NE(out.find("WARNING High Frame Rate"), std::string::npos) << out;
}

TEST_F(BenchScenes, OverwriteReportsAndSettingsVariants) {
  // A negative count reports Front->Back. The per-polygon figure equals the whole window (307200),
  // not 307200 / 8, and no Polygons/Sec line is printed.
  bench_overwritescene(-8);
  // With texturing switched on, the report gains its texture memory line.
  bench_togglerendering(TOGGLE_TEXTURE);
  std::string out = measure(500);
  EXPECT_NE(out.find("Model: Overiting\t8 polygons Front->Back\n"), std::string::npos) << out;
  EXPECT_NE(out.find("Pixels/Poly: 307200\n\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("Polygons/Sec"), std::string::npos);
  EXPECT_NE(out.find("Texture memory(bytes): "), std::string::npos) << out;
  // A positive count reports Back->Front.
  bench_overwritescene(8);
  char rw[] = "rw on\n";   /* the batch command puts bit 128 in the flags byte */
  // The batch command turns on wireframe. The report then prints Wireframe where the Solid: line
  // would otherwise be.
  batch_line(rw);
  out = measure(500);
  EXPECT_NE(out.find("8 polygons Back->Front\n"), std::string::npos) << out;
  EXPECT_NE(out.find("Prebuild Off\nWireframe\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("Solid:"), std::string::npos) << out;
}

TEST_F(BenchScenes, CancelPrintsNothingAndSceneChangesEndMeasurements) {
  bench_gridscene(1);
  // A second bench_measure while one is running cancels it. Twelve frames afterwards, nothing
  // recorded may contain a Model line.
  bench_measure();
  EXPECT_TRUE(bench().measuring);
  record_messages();
  bench_measure();   /* cancel */
  EXPECT_FALSE(bench().measuring);
  for (int i = 0; i < 12; ++i) VLuniverse_go1();
  EXPECT_EQ(printed().find("Model:"), std::string::npos);
  // A measurement still running when a new scene is built is ended by the scene change.
  bench_measure();
  bench_gridscene(2);
  EXPECT_FALSE(bench().measuring);
}

TEST_F(BenchScenes, TerrainMakesAMouseSensorThatEverySceneChangeDeletes) {
  // The builders list includes terrain itself, so one round checks that a new terrain scene
  // replaces the old sensor with a fresh one rather than keeping or doubling it.
  VLuniverse *u = VLuniverse_current();
  // Lambdas without captures convert to plain function pointers, which lets them share one array
  // with bench_ripplescene and bench_terrainscene.
  void (*const builders[])(void) = {[] { bench_gridscene(3); }, [] { bench_overwritescene(2); },
                                     bench_ripplescene, bench_terrainscene};
  for (void (*build)(void) : builders) {
    // Each round starts from a terrain scene. It must hold exactly one polled mouse sensor, with
    // parameter 1, at the head of the sensor list, followed by the viewpoint through a link with
    // frame 0.
    bench_terrainscene();
    VLsensor *s = bench().sensor;
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(u->sensors, s);
    EXPECT_EQ(s->next, nullptr);
    EXPECT_EQ(s->kind, VLSENSOR_POLLED);
    EXPECT_EQ(s->parameter, 1);
    EXPECT_EQ(s->update, VLmouse_update);
    /* The Root's radius is taken while the old scene still hangs under it. */
    EXPECT_GT(s->sensitivity, 0.0f);
    bool followed = false;
    for (VLmotionlink *l = u->motionlinks; l; l = l->next)
      followed |= l->source == s && l->target == bench().viewpoint && l->frame == 0;
    EXPECT_TRUE(followed);
    build();
    /* The old sensor is gone with its link; terrain again has a fresh one. */
    bool terrain = bench().terrain;
    EXPECT_EQ(u->sensors, terrain ? bench().sensor : nullptr);
    EXPECT_EQ(bench().sensor != nullptr, terrain);
    int links = 0;
    for (VLmotionlink *l = u->motionlinks; l; l = l->next)
      links += l->sourcekind == VLSOURCE_SENSOR;
    EXPECT_EQ(links, terrain ? 1 : 0);
  }
}

/* ---------- the same pixels through the general program and the variants ---------- */

namespace {

/* The benchmark's scenes on the software device, with its texture written
 * into a directory of the test's own. */
class BenchScenePixels : public DeviceTest {
 protected:
  // mkdtemp fills in the template in place. On failure the fixture falls back to /tmp itself, and
  // dir_ takes its own copy of the local array.
  void SetUp() override {
    char path[] = "/tmp/vlx-pixels-XXXXXX";
    dir_ = mkdtemp(path) ? path : "/tmp";
    // A fixed 64 by 64 RGBA pattern, computed from the byte index, so every run and both draws use
    // the same texels.
    std::vector<uint8_t> rgba(64 * 64 * 4);
    for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = uint8_t((i * 29) ^ (i >> 7));
    Bytes tga = tga_from_rgba(rgba, 64, 64);
    FILE *f = fopen((dir_ + "/vy.tga").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fwrite(tga.data(), 1, tga.size(), f);
    fclose(f);
    // The previous VLIMAGES is saved, and VLIMAGES is pointed at dir_ before DeviceTest::SetUp and
    // bench_startup run. TearDown puts back the old value, or removes the variable if it had none.
    const char *old = getenv("VLIMAGES");
    hadimages_ = old != nullptr;
    if (old) oldimages_ = old;
    setenv("VLIMAGES", dir_.c_str(), 1);
    DeviceTest::SetUp();
    bench() = Bench();
    testing::internal::CaptureStdout();
    bench_startup();
    testing::internal::GetCapturedStdout();
  }
  void TearDown() override {
    // General shading is switched off on the device, if one exists, before the device fixture is
    // torn down.
    if (VLdevice *d = _VLdevice()) d->generalshading(false);
    bench() = Bench();
    DeviceTest::TearDown();
    if (hadimages_) setenv("VLIMAGES", oldimages_.c_str(), 1);
    else unsetenv("VLIMAGES");
    // The file is removed first because rmdir only removes an empty directory.
    remove((dir_ + "/vy.tga").c_str());
    rmdir(dir_.c_str());
  }
  /* The window's pixels of the current scene drawn again (no animation
   * step), through the general program or the variants. */
  std::vector<uint8_t> draw(bool general) {
    // Selects the program, renders one frame, and reads back width × height RGBA bytes from the
    // window's context.
    _VLdevice()->generalshading(general);
    VLrenderer_frame();
    VLwindow *w = VLuniverse_getwindows();
    std::vector<uint8_t> img(size_t(w->context->width) * w->context->height * 4);
    VLrenderer_readpixels(w, img.data(), w->context->width, w->context->height);
    return img;
  }
  std::string dir_, oldimages_;
  bool hadimages_ = false;
};

// A scene's label for failure messages, and a function that builds it from the current Bench
// settings.
struct SceneCase {
  const char *name;
  void (*build)(void);
};

// One rendering setup. The four flags are applied by set_rendering, vertexflags by
// bench_setvertexflags, and filter by bench_settexturemode.
struct StateCase {
  bool lit, smooth, textured, wire;
  uint8_t vertexflags;
  int filter;
};

// The toggles flip state relative to the current one, so each is called only when its bit in
// b.rendering differs from the wanted value: 128 wireframe, 4 lighting, 8 smooth, 1 texture.
// Calling it twice with one case changes nothing the second time.
void set_rendering(const StateCase &s) {
  Bench &b = bench();
  if (bool(b.rendering & 128) != s.wire) bench_togglerendering(TOGGLE_WIREFRAME);
  if (bool(b.rendering & 4) != s.lit) bench_togglerendering(TOGGLE_LIGHTING);
  if (bool(b.rendering & 8) != s.smooth) bench_togglerendering(TOGGLE_SMOOTH);
  if (bool(b.rendering & 1) != s.textured) bench_togglerendering(TOGGLE_TEXTURE);
  // The texture mode is set outright every time, textured or not.
  bench_settexturemode(s.filter);
}

}  // namespace

TEST_F(BenchScenePixels, VariantsDrawWhatTheGeneralProgramDraws) {
  const SceneCase scenes[] = {
      {"mg 20 quads", [] { bench().quads = true; bench().multiplier = 1; bench_gridscene(2); }},
      {"mg 20 triangles", [] { bench().quads = false; bench().multiplier = 1; bench_gridscene(2); }},
      {"mg 90 quads", [] { bench().quads = true; bench().multiplier = 1; bench_gridscene(9); }},
      {"mg 20 attached 4 times", [] { bench().quads = true; bench().multiplier = 4; bench_gridscene(2); }},
      {"overwrite 16 nearest first", [] { bench_overwritescene(16); }},
      {"overwrite 16 farthest first", [] { bench_overwritescene(-16); }},
      {"ripple", [] { bench_ripplescene(); }},
  };
  const StateCase states[] = {
      {true, true, true, false, 3, 1},  {true, true, false, false, 3, 1},
      {false, true, true, false, 3, 1}, {false, true, false, false, 3, 1},
      {true, false, false, false, 3, 1}, {true, false, true, false, 0, 0},
      {true, true, false, false, 0, 2}, {true, true, false, false, 1, 1},
      {true, true, true, false, 2, 2},  {true, true, false, true, 3, 1},
  };
  // Seven scenes under ten states give seventy comparisons, each named by its scene and state in
  // the failure text.
  for (const SceneCase &sc : scenes)
    for (const StateCase &st : states) {
      // Rendering state and vertex flags are set before the scene is built. go1 then runs once, so
      // both draws show the same animated frame.
      set_rendering(st);
      bench_setvertexflags(st.vertexflags);
      sc.build();
      VLuniverse_go1();   /* compiles, uploads the texture, animates once */
      std::vector<uint8_t> general = draw(true), variant = draw(false);
      ASSERT_EQ(general.size(), variant.size());
      size_t differing = 0, lit = 0;
      int worst = 0;
      // For each pixel, d is the largest difference over its four channels. A pixel counts as lit
      // when the general image has any non-zero red, green or blue.
      for (size_t i = 0; i < general.size(); i += 4) {
        int d = 0;
        for (int k = 0; k < 4; ++k) d = std::max(d, abs(int(general[i + k]) - int(variant[i + k])));
        if (d) ++differing;
        if (general[i] | general[i + 1] | general[i + 2]) ++lit;
        worst = std::max(worst, d);
      }
      std::string what = std::string(sc.name) + (st.lit ? " lit" : " unlit") +
                         (st.smooth ? " smooth" : " flat") + (st.textured ? " textured" : "") +
                         (st.wire ? " wireframe" : "") + " vertex flags " +
                         std::to_string(st.vertexflags) + " filter " + std::to_string(st.filter);
      // More than one pixel in fifty must be lit, so a scene drawn black by both programs cannot
      // pass.
      EXPECT_GT(lit, general.size() / 4 / 50) << what << ": the scene covers the window";
      // No channel may differ by more than 1, and at most one pixel in a thousand may differ at
      // all.
      EXPECT_LE(worst, 1) << what;
      EXPECT_LE(differing, general.size() / 4 / 1000) << what;
    }
}
