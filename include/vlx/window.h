/* Windows and the initialisation file. The window options block (VLsettings)
 * holds the defaults and what the initialisation file sets; universe
 * creation reads it once. Windows (at most 8) each have a viewpoint, a scene
 * root, a background colour, a projection and their own render context;
 * they receive keyboard and mouse input for the toolkit. */
#ifndef VLX_WINDOW_H
#define VLX_WINDOW_H

#include <stdint.h>

#include "vlx/records.h"  /* the window record, the key codes and the options block */

struct VLviewpoint;

/* VLwindow_new flags: no border; bits 4-7 hold the display index. */
enum { VLWINDOW_NOBORDER = 1, VLWINDOW_DISPLAYINDEX = 2 };

/* Mouse state kept by the window procedure (buttons: 0 left, 1 right, 2 middle). */
struct VLmousestate {
  uint8_t down[3], pressed[3], released[3], doubleclick[3];
  VLwindow *window;              /* the window under the mouse */
  int32_t x, y;
};

/* --- windows --- */
/* A new window, or null (with a warning past 8 windows). */
VLwindow *VLwindow_new(int x, int y, int width, int height, int flags);
/* A window record over an existing native window (size 64 x 64 until its
 * first size message), or null. */
VLwindow *VLwindow_attach(uintptr_t native, int flags);
/* Unknown windows are ignored. */
void VLwindow_delete(VLwindow *window);
/* Modes 1..4; others ignored. */
void VLwindow_setprojection(VLwindow *window, int mode);
/* Eye 0 or 1 (others ignored); near below 0.004 becomes 0.004. */
void VLwindow_setfrustum(VLwindow *window, int eye, float left, float right, float bottom,
                         float top, float hither, float yon);
/* Near below 0.004 becomes 0.004. */
void VLwindow_sethither(VLwindow *window, float hither);
void VLwindow_getposition(VLwindow *window, int *x, int *y, int *width, int *height);
/* The window's client area has a new size (a front end that shows the
 * window in a widget of its own calls this when the widget is resized): it
 * goes through the window procedure's size message, so the record and the
 * render context follow. Unknown windows and sizes below 1 are ignored. */
void VLwindow_setsize(VLwindow *window, int width, int height);
void VLwindow_setbgcolor(VLwindow *window, uint32_t rgb);
void VLwindow_setviewpoint(VLwindow *window, VLviewpoint *vp);
/* 0 or 1; others ignored. */
void VLwindow_seteye(VLwindow *window, int eye);
/* Polygons drawn in the window's last frame. */
int VLwindow_numpolys(VLwindow *window);
/* Installs the draw callbacks (either may be null). */
void VLwindow_setcallbacks(VLwindow *window, VLdrawcallback draw3d, VLdrawcallback draw2d);

/* --- input --- */
/* Mouse events that a front end tells for a window it shows in a widget of
 * its own (VLwindow_mouse). */
enum { VLMOUSE_MOVE = 0, VLMOUSE_DOWN = 1, VLMOUSE_UP = 2, VLMOUSE_DOUBLE = 3 };
/* Mouse input for such a window: the pointer at (x, y) in the client area,
 * then, for the button events, button 0 left, 1 right or 2 middle goes down,
 * up or double-clicks. It goes through the window procedure as from a
 * system window, so the mouse state and the mouse sensor follow. Unknown
 * windows, events and buttons are ignored. */
void VLwindow_mouse(VLwindow *window, int event, int button, int x, int y);
/* The next queued key or character code, or 0 when the queue is empty. */
int VLkey_get(void);
/* The mouse state; the pressed, released and double-click flags are events
 * that the reader clears. */
VLmousestate *VLmouse_state(void);

/* --- the window options block (vlx/records.h) --- */
/* Fills the options block with its defaults. */
void VLsettings_setdefaults(VLsettings *s);
/* Reads the initialisation file into the current universe's options block. */
void VLini_read(void);

/* --- initialisation file --- */
/* Size of the path buffer that VLini_find fills. */
#define VLINI_PATHSIZE 128
/* Finds the initialisation file of a program or base name: the name up to
 * the first "." of its last component, plus ".ini"; a bare name means the
 * current directory ("./" is put before it). True with the path left in path
 * (VLINI_PATHSIZE bytes); false when there is no such readable regular file,
 * with "Path to initialization file is too long\n" when the name is longer
 * than 123 characters (120 for a bare name). */
bool VLini_find(const char *name, char *path);
/* The resource table: name/value pairs consulted before the file (exact,
 * case-sensitive names). Process-wide and kept across universes, so a
 * program can fill it before VLuniverse_new. Sets or replaces a copy of
 * value; a null value removes the entry; false for a null or empty name. */
bool VLini_setresource(const char *name, const char *value);
/* The table's value for name, or null. */
const char *VLini_getresource(const char *name);
/* Empties the resource table. */
void VLini_clearresources(void);

#endif
