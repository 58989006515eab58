/* One frame of every window: the loop over the universe's windows (each
 * window's frame is the render family's), and the read-back of a window's
 * last frame. */
#include <string.h>

#include "device/device.h"
#include "display/loop.h"
#include "render/frame.h"
#include "vlx/renderer.h"
#include "vlx/records.h"
#include "vlx/window.h"

void VLrenderer_frame(void) {
  VLuniverse *u = VLuniverse_current();
  VLdevice *dev = _VLdevice();
  if (!u || !dev) return;
  /* A change of the rendering options needs nothing here: each geometry's
   * cache records the options it was compiled for and is remade when next
   * drawn under others. */
  dev->stats = VLdevstats();
  for (VLwindow *w = u->windows; w; w = w->next) {
    w->numpolys = 0;
    if (w->renderstate) w->renderstate->polys = 0;
    if (!(w->state & 1) || !w->drawing || !w->context) continue;
    _VLrender_window(w);
  }
}

/* Told once when the scene stood still for a frame, and again when it
 * moves: this renderer has nothing to do then. */
void _VLrenderer_frameready(int) {}

/* The overlap of the frame and the buffer is read with the buffer's row
 * length; the rest of the buffer is cleared, so every pixel is defined. */
bool VLrenderer_readpixels(VLwindow *w, uint8_t *rgba, int width, int height) {
  VLdevice *dev = _VLdevice();
  if (!w || !w->context || !dev || !rgba || width < 1 || height < 1) return false;
  const VLrendercontext *c = w->context;
  int rw = c->width < width ? c->width : width, rh = c->height < height ? c->height : height;
  if (rw < width || rh < height) memset(rgba, 0, size_t(width) * size_t(height) * 4);
  VLrendercontext_select(w->context);
  dev->readpixels(rw, rh, width, rgba);
  return true;
}
