/* The universe: the one simulation state of the process, its simulation
 * loop (VLuniverse_go runs frames, VLuniverse_go1 runs one) and the frame
 * clock. Every list of the toolkit hangs off the universe and is freed by
 * VLuniverse_delete. Single-threaded: the loop, the action function and
 * rendering all run on the thread that called VLuniverse_go. */
#ifndef VLX_UNIVERSE_H
#define VLX_UNIVERSE_H

#include <stdint.h>

#include "vlx/diag.h"       /* the clock and the program kind */
#include "vlx/records.h"    /* the universe record and its accessors */
#include "vlx/viewpoint.h"  /* VLuniverse_setviewpoint */

/* Bounds filled by VLuniverse_load: six floats, then a scale (1.0). */
struct VLbounds {
  float min[3], max[3];
  float scale;
};

/* --- creation and teardown --- */
/* Creates the universe (banner, settings, viewpoint, renderer). When the
 * renderer start-up does not complete, the current universe is none. */
void VLuniverse_new(int configuration, int flags);
/* Tears everything down; the current universe becomes none. No-op without one. */
void VLuniverse_delete(void);

/* --- the loop --- */
/* Prepares objects and the scene for the first frame. */
void VLuniverse_ready(void);
/* Runs frames until VLuniverse_stop; warns and returns when re-entered. */
void VLuniverse_go(void);
/* Runs one frame; warns and does nothing when re-entered. */
void VLuniverse_go1(void);
/* Installs the action function of event 1 (null: the do-nothing function). */
void VLuniverse_setactions(VLaction fn);

/* --- settings --- */
void VLuniverse_setbgcolor(uint8_t r, uint8_t g, uint8_t b);
/* Stores options (128 or more as 128); a wireframe <-> solid switch marks
 * the options changed for one frame. */
void VLuniverse_setrendering(uint8_t options);

/* --- universe files --- */
/* Replaces the universe content with a universe file; false (with a
 * warning where one applies) when it cannot. */
bool VLuniverse_load(const char *name, VLbounds *bounds, float scale);
/* Empties the universe content (objects, portals, sequences, holders). */
void VLuniverse_clear(void);

#endif
