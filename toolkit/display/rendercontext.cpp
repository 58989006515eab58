/* Render contexts: one per window, each a render target of the device
 * (colour + 16-bit depth, at least 100 x 100), its three matrices, eight
 * light slots, five materials and the two execute buffers. A resize keeps
 * the buffers when the new size fits them. */
#include <stdlib.h>
#include <string.h>

#include "device/device.h"
#include "device/execute.h"
#include "display/display_state.h"
#include "render/frame.h"
#include "vlx/diag.h"
#include "vlx/renderer.h"
#include "vlx/window.h"

namespace {

void set4(float *d, float r, float g, float b, float a) {
  d[0] = r;
  d[1] = g;
  d[2] = b;
  d[3] = a;
}

void identity(float m[16]) {
  memset(m, 0, 16 * sizeof(float));
  m[0] = m[5] = m[10] = m[15] = 1.0f;
}

// Only the fields the device needs are copied; the slot's handle is passed to setmaterial
// separately.
void to_desc(const VLmaterialslot &m, VLmaterialdesc *d) {
  memcpy(d->diffuse, m.diffuse, sizeof d->diffuse);
  memcpy(d->ambient, m.ambient, sizeof d->ambient);
  memcpy(d->specular, m.specular, sizeof d->specular);
  memcpy(d->emissive, m.emissive, sizeof d->emissive);
  d->power = m.power;
  d->texture = m.texture;
  d->rampsize = m.rampsize;
}

/* The five materials: default lit, background, textured lit, textured
 * unlit, unlit; all with power 80 and no texture. */
void make_materials(VLrendercontext *c, VLdevice *dev) {
  // First every slot gets power 80, ramp 1 and white diffuse and ambient, except the background,
  // which stays black. Then the default slot is overridden to blue with a grey specular, and the
  // textured slot takes its ramp from the display state.
  const VLdisplaystate &ds = _VLdisplay();
  for (int i = 0; i < VLMAT_COUNT; ++i) {
    VLmaterialslot &m = c->materials[i];
    memset(&m, 0, sizeof m);
    m.power = 80.0f;
    m.rampsize = 1;
    if (i != VLMAT_BACKGROUND) {
      set4(m.diffuse, 1, 1, 1, 1);
      set4(m.ambient, 1, 1, 1, 1);
    }
  }
  VLmaterialslot &def = c->materials[VLMAT_DEFAULT];
  set4(def.diffuse, 0.2f, 0.2f, 0.8f, 1.0f);
  set4(def.ambient, 0.2f, 0.2f, 0.8f, 1.0f);
  set4(def.specular, 0.5f, 0.5f, 0.5f, 0.0f);
  def.rampsize = _VLrender_materialramp();
  c->materials[VLMAT_TEXTURED].rampsize = ds.textureramp;
  // Each slot is registered under a fresh device handle. This also runs after a resize, whose
  // release deleted the old handles.
  for (VLmaterialslot &m : c->materials) {
    m.handle = dev->newmaterial();
    VLmaterialdesc d;
    to_desc(m, &d);
    dev->setmaterial(m.handle, &d);
  }
}

// Every slot starts as a white directional light along +z with range 16000000. All other fields
// are zero from the memset.
void make_lights(VLrendercontext *c) {
  for (VLlightslot &l : c->lights) {
    memset(&l, 0, sizeof l);
    l.type = VLLIGHT_DIRECTIONAL;
    set4(l.color, 1, 1, 1, 1);
    l.direction[2] = 1.0f;
    l.range = 16000000.0f;
  }
}

/* Projection rows (2,0,0,0), (0,2,0,0), (0,0,1,1), (0,0,-1,0); view with z 10. */
void make_matrices(VLrendercontext *c) {
  identity(c->world);
  identity(c->view);
  c->view[14] = 10.0f;
  memset(c->projection, 0, sizeof c->projection);
  c->projection[0] = 2.0f;
  c->projection[5] = 2.0f;
  c->projection[10] = 1.0f;
  c->projection[11] = 1.0f;
  c->projection[14] = -1.0f;
}

// A target number of 0 means the device could not make one. Only the pixel buffer depends on the
// size: bufwidth * bufheight * 4 bytes, so 100 x 100 gives 40000. Only the execute buffer is
// zeroed.
bool make_buffers(VLrendercontext *c, VLdevice *dev) {
  c->target = dev->newtarget(c->bufwidth, c->bufheight);
  if (!c->target) return false;
  c->execbuffer = static_cast<uint8_t *>(VLmalloc(VLEXEC_BUFFERSIZE));
  c->statebuffer = static_cast<uint8_t *>(VLmalloc(VLEXEC_STATEBUFFERSIZE));
  c->pixels = static_cast<uint8_t *>(VLmalloc(size_t(c->bufwidth) * c->bufheight * 4));
  memset(c->execbuffer, 0, VLEXEC_BUFFERSIZE);
  return true;
}

// Device calls are skipped when there is no device, but the memory is still freed. Zero handles
// are skipped, so this can run on a context that make_buffers left half-built. Nulling the
// pointers makes a second call harmless.
void release(VLrendercontext *c, VLdevice *dev) {
  if (dev) {
    for (VLmaterialslot &m : c->materials)
      if (m.handle) dev->deletematerial(m.handle);
    if (c->target) dev->deletetarget(c->target);
  }
  free(c->execbuffer);
  free(c->statebuffer);
  free(c->pixels);
  c->execbuffer = c->statebuffer = c->pixels = nullptr;
  c->target = 0;
}

}  // namespace

VLrendercontext *VLrendercontext_new(VLwindow *window, int width, int height, int x, int y) {
  VLdevice *dev = _VLdevice();
  if (!dev) return nullptr;
  VLrendercontext *c = static_cast<VLrendercontext *>(VLmalloc(sizeof(VLrendercontext)));
  memset(c, 0, sizeof *c);
  c->x = x;
  c->y = y;
  // width and height are the visible size, while bufwidth and bufheight are the allocated size.
  // Both are clamped to at least 100.
  c->width = c->bufwidth = width < 100 ? 100 : width;
  c->height = c->bufheight = height < 100 ? 100 : height;
  c->window = window;
  if (!make_buffers(c, dev)) {
    release(c, dev);
    free(c);
    return nullptr;
  }
  make_matrices(c);
  make_materials(c, dev);
  make_lights(c);
  _VLrender_contextready(c);
  return c;
}

void VLrendercontext_delete(VLrendercontext *c) {
  if (!c) return;
  // The renderer forgets the context before its target and buffers are freed.
  _VLrender_forgetcontext(c);
  release(c, _VLdevice());
  free(c);
}

void VLrendercontext_resize(VLrendercontext *c, int width, int height) {
  if (!c) return;
  if (width < 100) width = 100;
  if (height < 100) height = 100;
  // A size that fits the existing buffers only changes the visible size. With 640 x 480 buffers,
  // 320 x 200 keeps them, but 800 x 480 rebuilds them at 800 x 480.
  if (width <= c->bufwidth && height <= c->bufheight) {
    c->width = width;
    c->height = height;
    return;
  }
  VLdevice *dev = _VLdevice();
  if (!dev) return;
  // Matrices and lights survive a rebuild because release does not touch them. Materials are
  // remade because release deleted their handles. If make_buffers fails, the context is left with
  // target 0 and no buffers, and _VLrender_contextready is not called.
  release(c, dev);
  c->width = c->bufwidth = width;
  c->height = c->bufheight = height;
  if (!make_buffers(c, dev)) return;
  make_materials(c, dev);
  _VLrender_contextready(c);
}

void VLrendercontext_select(VLrendercontext *c) { _VLrender_select(c); }
