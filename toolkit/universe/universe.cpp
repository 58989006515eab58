/* The universe record: creation in its fixed order, teardown, the settings
 * operations, universe files (read by their type: the neutral file
 * formats give objects and portals, 3D Studio and SLP files objects) and
 * the clearing of the universe content. The loop itself is in loop.cpp. */
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <string>

#include "devices/loop.h"
#include "display/loop.h"
#include "geometry/loop.h"
#include "motion/loop.h"
#include "object/loop.h"
#include "render/loop.h"
#include "scene/loop.h"
#include "texture/loop.h"
#include "core/messages.h"
#include "core/records.h"
#include "core/state.h"
#include "universe/universe_state.h"
#include "universe/tasks.h"
#include "universe/universe_internal.h"
#include "scene/readers.h"
#include "vlx/diag.h"
#include "vlx/file.h"
#include "vlx/geometry.h"
#include "vlx/object.h"
#include "vlx/node.h"
#include "vlx/renderer.h"
#include "vlx/universe.h"
#include "vlx/window.h"

namespace {

// Stands in for the action, so the loop's call through u->action never meets null;
// VLuniverse_setactions maps a null function back to it.
void do_nothing(void) {}

const char *build_date(void) {
  return VLtoolkit_program() == VLPROGRAM_WINDOWED ? "Sep 11 1996" : "Sep  3 1996";
}

void print_banner(void) {
  VLMSG(BANNER, "6", build_date());
  VLMSG(BANNER_NOTICE);
  if (VLtoolkit_program() == VLPROGRAM_CONSOLE) VLMSG(BANNER_CONSOLE);
}

/* Creation step 3: lists cleared (zero fill), clock ring, counters, options. */
void init_record(VLuniverse *u) {
  // Every ring slot starts at the current time, so step_framerate's first intervals are measured
  // from creation; for example, 30 frames in 1000 ms give 30000 / 1000 = 30.
  VLcorestate &core = _VLcore();
  int64_t now = _VLclock_ms();
  for (int i = 0; i < VLCLOCK_RING; ++i) core.ring[i] = now;
  core.ringindex = 0;
  u->framerate = 0.0f;
  u->framecount = 0;
  u->action = do_nothing;
  u->scale[0] = u->scale[1] = u->scale[2] = 1.0f;
  u->contentscale = 1.0f;
  u->two = 2;
  u->rendering = 13;
  u->portalsenabled = 1;
  u->running = 0;
  // Codes 1 to 4 in this order form the default event order; step_events skips any code it does
  // not match.
  u->nevents = 4;
  for (int i = 0; i < 4; ++i) u->events[i] = static_cast<uint16_t>(i + 1);
}

/* Creation step 4: what the universe takes from the settings. */
void take_settings(VLuniverse *u) {
  const VLsettings *s = u->settings;
  // The packed colour splits high byte first: 0x336699 gives 0x33, 0x66, 0x99.
  u->ambientrgb[0] = static_cast<uint8_t>(s->ambientrgb >> 16);
  u->ambientrgb[1] = static_cast<uint8_t>(s->ambientrgb >> 8);
  u->ambientrgb[2] = static_cast<uint8_t>(s->ambientrgb);
  u->ambient = s->ambient;
  u->bgcolor = s->bgcolor;
  u->scale[0] = u->scale[1] = u->scale[2] = 1.0f;
}

// Besides freeing, this clears the current universe and the teardown hook, so later calls find no
// universe.
void free_record(VLuniverse *u) {
  free(u->name);
  free(u->settings);
  free(u);
  _VLrecords().universe = nullptr;
  _VLmsg_setteardown(nullptr);
}

void free_entries(VLunloadentry *&head) {
  while (head) {
    VLunloadentry *next = head->next;
    free(head->name);
    free(head);
    head = next;
  }
}

// Entries are pushed at the front, so VLuniverse_clear finds the latest registration of a name
// first.
void add_entry(VLunloadentry *&head, const char *name, void (*fn)(void)) {
  VLunloadentry *e = static_cast<VLunloadentry *>(VLmalloc(sizeof(VLunloadentry)));
  e->name = VLstrdup(name);
  e->fn = fn;
  e->next = head;
  head = e;
}

}  // namespace

// The record becomes current before the settings are read and the renderer starts. When
// VLrenderer_init leaves u->ready other than VLRENDERER_READY, the record is freed again and no
// universe remains.
void VLuniverse_new(int configuration, int flags) {
  /* The families above scene and geometry answer their events from now on,
   * whatever made the data they hang on nodes, geometries and polygons. */
  _VLscene_registergeometryevents();
  _VLrender_registerevents();
  _VLtexture_registerevents();
  _VLobjects_registerevents();
  _VLmotion_registerevents();
  print_banner();
  VLuniverse *u = static_cast<VLuniverse *>(VLmalloc(sizeof(VLuniverse)));
  memset(u, 0, sizeof *u);
  _VLrecords().universe = u;
  _VLmsg_setteardown(VLuniverse_delete);
  u->name = VLstrdup("untitled");
  u->settings = static_cast<VLsettings *>(VLmalloc(sizeof(VLsettings)));
  VLsettings_setdefaults(u->settings);
  init_record(u);
  VLini_read();
  take_settings(u);
  _VLviewpoint_newcurrent(u);
  /* The default scene: the Root that the first windows draw and that
   * VLuniverse_getrootnode returns. */
  VLrootnode_new();
  u->ready = 0;
  VLrenderer_init(configuration, flags);
  if (u->ready != VLRENDERER_READY) {
    free_record(u);
    return;
  }
  _VLviewpoint_applysettings(u);
}

void VLuniverse_delete(void) {
  VLuniverse *u = _VLrecords().universe;
  if (!u) return;
  _VLsensors_deleteall(u);
  _VLpaths_deleteall(u);
  _VLlights_deletelist(u, 2);
  // The pointers of the deleted lists are nulled so the record keeps none to freed lists.
  u->lights[2] = nullptr;
  u->paths = nullptr;
  // Clearing runs the unload functions for the current name and leaves a fresh copy of the name,
  // which is freed just below.
  VLuniverse_clear();
  free(u->name);
  u->name = nullptr;
  _VLlights_deletelist(u, 0);
  _VLlights_deletelist(u, 1);
  _VLtasks_clear();
  _VLviewpoints_deleteall(u);
  free_entries(_VLuniverses().loadedmodels);
  free_entries(_VLuniverses().unloads);
  _VLwindows_deleteall(u);
  VLscene_deleteall(1);
  _VLgeometry_releasetables();
  // Texture tables go after scene and geometry teardown; a texture a polygon still uses survives
  // detached until _VLtexture_unuse brings its count to zero.
  _VLtexture_releasetables();
  VLrenderer_close();
  free_record(u);
}

void VLuniverse_clear(void) {
  VLuniverse *u = _VLrecords().universe;
  if (!u) return;
  if (u->name) {
    // Only the first unload entry whose name matches, ignoring case, runs; the global unload then
    // runs whatever the name is.
    for (VLunloadentry *e = _VLuniverses().unloads; e; e = e->next)
      if (strcasecmp(e->name, u->name) == 0) {
        e->fn();
        break;
      }
  }
  if (_VLuniverses().globalunload) _VLuniverses().globalunload();
  free(u->name);
  u->name = VLstrdup("untitled");
  _VLuniverse_deletecontent(u);
  u->sequences = nullptr;
  u->objects = nullptr;
  u->portals = nullptr;
  u->holders = nullptr;
  u->holder = nullptr;
  _VLtasks_clear();
  free(u->world);
  u->world = nullptr;
  u->contentscale = 1.0f;
}

void VLuniverse_setbgcolor(uint8_t r, uint8_t g, uint8_t b) {
  VLuniverse *u = _VLrecords().universe;
  // Packed as 0xRRGGBB: r 0x12, g 0x34, b 0x56 give 0x123456. The windows get the colour before
  // the record does.
  uint32_t packed = (uint32_t(r) << 16) | (uint32_t(g) << 8) | b;
  _VLwindows_setbgcolor(u, packed);
  u->bgcolor = packed;
}

void VLuniverse_setrendering(uint8_t v) {
  VLuniverse *u = _VLrecords().universe;
  // Only a switch between wireframe and other modes sets renderchanged. Any value at or above
  // VLRENDER_WIREFRAME is stored as VLRENDER_WIREFRAME, and unchanged is always cleared.
  bool wire_now = u->rendering >= VLRENDER_WIREFRAME;
  bool wire_new = v >= VLRENDER_WIREFRAME;
  if (wire_now != wire_new) u->renderchanged = 1;
  u->rendering = wire_new ? uint8_t(VLRENDER_WIREFRAME) : v;
  u->unchanged = 0;
}

void VLuniverse_setactions(VLaction fn) { _VLrecords().universe->action = fn ? fn : do_nothing; }

namespace {

/* Objects (and their holders) for the nodes a universe file gave. */
void install_objects(VLnodecell *nodes) {
  while (nodes) {
    VLnodecell *next = nodes->next;
    // A node that yields no object gets no holder; every cell is freed either way.
    VLobject *o = VLobject_newfromnode(nodes->node, 0);
    if (o) VLobjectholder_new(o);
    free(nodes);
    nodes = next;
  }
}

/* Holders for the objects a file's geometries became; false when none. */
bool install_objectlist(VLobjectcell *objects) {
  bool any = objects != nullptr;
  while (objects) {
    VLobjectcell *next = objects->next;
    VLobjectholder_new(objects->object);
    free(objects);
    objects = next;
  }
  return any;
}

/* The content of an open universe file by its type, read through the model
 * reader table; false when none. */
bool read_universe(FILE *stream, const char *path, int type, float scale) {
  // Both old binary types are refused with a message before the reader table is consulted.
  if (type == VLFILE_OLDBIN1 || type == VLFILE_OLDBIN2) {
    VLMSG(OLD_BINARY);
    return false;
  }
  const VLmodelreader *e = _VLmodel_reader(type);
  if (!e || !e->stream) {
    VLMSG(UNKNOWN_FILETYPE, path);
    return false;
  }
  VLview view;
  VLportal *portals = nullptr;
  VLloadoptions options = {};
  options.name = path;
  options.scale = scale;
  options.merge = e->merge;
  options.view = &view;
  options.portals = &portals;
  VLgeomcell *list = e->stream(stream, &options);
  // Readers marked objects turn geometries straight into objects; the others go through nodes, and
  // an empty node list counts as failure.
  if (e->objects) return install_objectlist(_VLobject_fromgeometries(list, 0));
  VLnodecell *nodes = _VLnode_fromgeometries(list, 0);
  if (!nodes) return false;
  install_objects(nodes);
  return true;
}

}  // namespace

bool VLuniverse_load(const char *name, VLbounds *bounds, float scale) {
  VLuniverse *u = _VLrecords().universe;
  if (!name || !u) return false;
  // The test is negated so that a NaN scale, for which every comparison is false, is refused along
  // with zero, negative and tiny scales.
  if (!(scale >= 1e-20f)) {
    VLMSG(BAD_SCALE);
    return false;
  }
  // Bounds are reset to zeros with scale 1 before any lookup, so a caller gets them even on
  // failure.
  if (bounds) {
    memset(bounds, 0, sizeof *bounds);
    bounds->scale = 1.0f;
  }
  const char *found = VLfile_findmodel(name);
  if (!found) return false;
  std::string path(found);
  int type = VLfile_type(path.c_str());
  FILE *stream = fopen(path.c_str(), "rb");
  if (!stream) return false;
  // Content is cleared only after the file opens, so a missing or unopenable file leaves the
  // universe as it was; an unreadable type still clears it.
  VLuniverse_clear();
  bool loaded = read_universe(stream, path.c_str(), type, scale);
  fclose(stream);
  return loaded;
}

void _VLuniverse_registerunload(const char *name, void (*fn)(void)) {
  if (name && fn) add_entry(_VLuniverses().unloads, name, fn);
}

void _VLuniverse_setglobalunload(void (*fn)(void)) { _VLuniverses().globalunload = fn; }

void _VLuniverse_registermodel(const char *name) {
  if (name) add_entry(_VLuniverses().loadedmodels, name, nullptr);
}
