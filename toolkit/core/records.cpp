/* The shared records' accessors: the current universe with its lists, and
 * the renderer's settings and display table. */
#include "core/records.h"

namespace {
// The one record set every accessor here reads. The reset replaces it with a default value, so
// universe and settings become null and ndisplays zero, with nothing freed.
VLrecordstate g_records;
}

VLrecordstate &_VLrecords(void) { return g_records; }

void _VLrecords_reset(void) { g_records = VLrecordstate(); }

VLuniverse *VLuniverse_current(void) { return g_records.universe; }

// Needs a current universe: the pointer is read without a check.
VLviewpoint *VLuniverse_getviewpoint(void) { return g_records.universe->viewpoint; }

VLviewpoint *VLuniverse_getviewpoints(void) { return g_records.universe->viewpoints; }

VLwindow *VLuniverse_getwindows(void) { return g_records.universe->windows; }

// The first root cell's node, or null when the universe has no roots.
VLnode *VLuniverse_getrootnode(void) {
  VLrootcell *cell = g_records.universe->roots;
  return cell ? cell->node : nullptr;
}

void VLuniverse_stop(void) {
  if (g_records.universe) g_records.universe->running = 0;
}

VLrenderersettings *VLrenderer_settings(void) { return g_records.settings; }

// Indices outside 0..ndisplays-1 give null.
VLdisplay *VLrenderer_display(int index) {
  return index >= 0 && index < g_records.ndisplays ? &g_records.displays[index] : nullptr;
}
