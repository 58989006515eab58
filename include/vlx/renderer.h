/* The renderer: start-up (the 3D device, base windows), one render context
 * per window, one frame for every window, shutdown. Transformation and
 * lighting run on the device; the toolkit walks the scene, culls, picks
 * back faces and batches polygons into execute buffers. */
#ifndef VLX_RENDERER_H
#define VLX_RENDERER_H

#include <stdint.h>

#include "vlx/records.h"  /* the renderer settings and display table */
#include "vlx/render.h"   /* render contexts and the per-window render state */

struct VLwindow;

/* Starts the renderer for the current universe: version and device lines,
 * the device (once per run), base windows by configuration (1 one window,
 * 2 stereo pair, 4 full screen, 8 geometry with flag 0x100, 512 none); sets
 * the universe's ready marker when it completed. */
void VLrenderer_init(int configuration, int flags);
/* Renders every window of the current universe once. */
void VLrenderer_frame(void);
/* Releases what VLrenderer_init made. */
void VLrenderer_close(void);
/* Reads back a window's last frame into a caller's buffer of width x height
 * RGBA pixels, bottom row first. The part of the frame that fits is copied
 * with its bottom-left corner at the buffer's; buffer pixels outside the
 * frame become black. Nothing is written past width x height pixels. False
 * (buffer untouched) when the window has no render context, the buffer is
 * null or a size is below 1. */
bool VLrenderer_readpixels(VLwindow *window, uint8_t *rgba, int width, int height);
/* Writes a window's last frame to a PNG file (8-bit RGBA, top row first).
 * False when the window has no render context or the file cannot be
 * written (a partial file is removed). */
bool VLrenderer_savepng(VLwindow *window, const char *file);

/* The 3D device in use, as the device line names it. */
struct VLdevicedesc {
  const char *vendor, *renderer, *version;   /* owned by the device */
  bool hardware;                              /* a GPU driver, not the software device */
};
/* False (the record untouched) before the renderer opened a device. */
bool VLrenderer_device(VLdevicedesc *out);

/* Render contexts (made by window creation; sizes below 100 become 100). */
VLrendercontext *VLrendercontext_new(VLwindow *window, int width, int height, int x, int y);
void VLrendercontext_delete(VLrendercontext *context);
/* Keeps the buffers when the new size fits them; otherwise recreates them. */
void VLrendercontext_resize(VLrendercontext *context, int width, int height);
void VLrendercontext_select(VLrendercontext *context);

#endif
