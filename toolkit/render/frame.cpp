/* One frame of a window: polygon counter cleared, background cleared with
 * depth, lights uploaded, the view set up and the scene drawn (when the
 * window has a viewpoint), the draw callbacks, then the frame finished on
 * the device and, on screen, copied to the window. Also the render
 * family's share of windows and render contexts: their render state, the
 * context drawing goes to, start-up and shutdown. */
#include "render/frame.h"

#include <stdlib.h>
#include <string.h>

#include "device/device.h"
#include "platform/platform.h"
#include "render/execute_batch.h"
#include "render/light_slots.h"
#include "render/render_state.h"
#include "render/state_buffer.h"
#include "render/traverse.h"
#include "texture/loop.h"
#include "vlx/diag.h"
#include "vlx/records.h"
#include "vlx/render.h"

namespace {

/* The packed ambient of a context before any frame set it. */
const uint32_t kInitialAmbient = 0x66666666;
/* Ramp size of device materials. */
const int kMaterialRamp = 24;

/* Ambient: the packed ARGB colour from the settings' ambient colour, the
 * average of the three components as alpha. */
void upload_ambient(VLrendercontext *c) {
  VLrenderersettings *s = VLrenderer_settings();
  if (!s || s->ambientuploaded) return;
  const float *a = s->ambient;
  auto byte = [](float f) { return uint32_t(f <= 0 ? 0 : f >= 1 ? 255 : f * 255.0f); };
  _VLrender().packedambient = byte((a[0] + a[1] + a[2]) / 3.0f) << 24 | byte(a[0]) << 16 |
                              byte(a[1]) << 8 | byte(a[2]);
  _VLstate_execute(c, VLOP_LIGHTSTATE, VLLS_AMBIENT, _VLrender().packedambient);
}

void upload_lights(VLrendercontext *c) {
  VLrenderersettings *s = VLrenderer_settings();
  _VLlights_upload(c);
  upload_ambient(c);
  _VLtextures_upload(true);
  if (s) {
    for (int i = 0; i < 8; ++i)
      if (s->lights[i]) s->uploaded[i] = 1;
    s->ambientuploaded = 1;
  }
}

void draw_3dcallback(VLwindow *w, VLdevice *dev) {
  if (!w->draw3d) return;
  VLm4 id;
  VLm4_identity(&id);
  dev->setmatrix(VLMATRIX_WORLD, id.m);
  w->in3d = 1;
  w->draw3d(w);
  w->in3d = 0;
}

/* World and view identity; x' = 2x - 1, y' = 2y - 1; no depth test. */
void draw_2dcallback(VLwindow *w, VLdevice *dev) {
  if (!w->draw2d) return;
  VLm4 id, p;
  VLm4_identity(&id);
  VLm4_identity(&p);
  p.m[0] = p.m[5] = 2.0f;
  p.m[12] = p.m[13] = -1.0f;
  dev->setmatrix(VLMATRIX_WORLD, id.m);
  dev->setmatrix(VLMATRIX_VIEW, id.m);
  dev->setmatrix(VLMATRIX_PROJECTION, p.m);
  _VLstate_execute(w->context, VLOP_RENDERSTATE, VLRS_ZENABLE, 0);
  w->in2d = 1;
  w->draw2d(w);
  w->in2d = 0;
  _VLstate_execute(w->context, VLOP_RENDERSTATE, VLRS_ZENABLE, 1);
}

/* The frame is finished on the device; on screen it is copied. */
void end_frame(VLwindow *w, VLdevice *dev) {
  VLrendercontext *c = w->context;
  if (_VLplatform_onscreen() && w->syswindow) {
    dev->readpixels(c->width, c->height, c->width, c->pixels);
    _VLplatform_present(w->syswindow, c->pixels, c->width, c->height);
  } else {
    dev->finish();
  }
}

/* The traversal of the window's Root into draw lists and their playback. */
void render_scene(VLwindow *w) {
  VLrenderstate *rs = w->renderstate;
  if (!w->root) return;
  if (!rs->traversal) rs->traversal = new VLtraversal();
  VLm4 view;
  memcpy(view.m, w->context->view, sizeof view.m);
  _VLtraversal_reset(rs->traversal, &view, rs->hither, rs->yon, rs->planes);
  VLscene_render(w->root, rs->traversal);
}

}  // namespace

void _VLrender_window(VLwindow *w) {
  VLdevice *dev = _VLdevice();
  VLrendercontext *c = w->context;
  if (!dev || !c) return;
  _VLrender_select(c);
  float bg[4] = {((w->bgcolor >> 16) & 255) * 0.003921569f, ((w->bgcolor >> 8) & 255) * 0.003921569f,
                 (w->bgcolor & 255) * 0.003921569f, 1.0f};
  upload_lights(c);
  dev->viewport(0, 0, c->width, c->height);
  memcpy(c->materials[VLMAT_BACKGROUND].diffuse, bg, sizeof bg);
  dev->clear(bg);
  _VLbatch_beginframe(_VLrender().packedambient);
  if (w->mode == 1 && w->viewpoint) {
    _VLrenderer_setupview(w, w->eye);
    render_scene(w);
    draw_3dcallback(w, dev);
    draw_2dcallback(w, dev);
    w->numpolys = w->renderstate->polys;
  } else if (w->mode == 1) {
    draw_2dcallback(w, dev);
  }
  end_frame(w, dev);
}

VLrenderstate *_VLrender_newwindowstate(int number) {
  VLrenderstate *rs = static_cast<VLrenderstate *>(VLmalloc(sizeof(VLrenderstate)));
  memset(rs, 0, sizeof(VLrenderstate));
  rs->windowbit = 1u << number;
  return rs;
}

void _VLrender_freewindowstate(VLrenderstate *rs) {
  if (!rs) return;
  if (rs->traversal) _VLtraversal_free(rs->traversal);
  free(rs);
}

void _VLrender_contextready(VLrendercontext *c) {
  _VLrender_select(c);
  _VLstate_initial(c);
}

void _VLrender_select(VLrendercontext *c) {
  VLdevice *dev = _VLdevice();
  if (!c || !dev || !c->target) return;
  _VLrender().current = c;
  dev->selecttarget(c->target);
}

void _VLrender_forgetcontext(VLrendercontext *c) {
  if (_VLrender().current == c) _VLrender().current = nullptr;
}

int _VLrender_materialramp(void) { return _VLrender().materialramp; }

void _VLrender_start(void) {
  _VLrender().materialramp = kMaterialRamp;
  _VLrender().packedambient = kInitialAmbient;
}

void _VLrender_stop(void) {
  _VLbatch_forgetmaterials();
  _VLrender().current = nullptr;
}
