/* Light slots of the current render context. The record keeps the values
 * as given (world space); the device receives them in view space. */
#include "render/light_slots.h"

#include "device/device.h"
#include "render/render_state.h"
#include "vlx/records.h"
#include "vlx/render.h"

namespace {

// Returns null when there is no current render context or the slot is outside 0 to 7, so every
// setter below does nothing in those cases; for example, slot 8 or -1 changes nothing.
VLlightslot *slot_of(int slot) {
  VLrendercontext *c = _VLrender().current;
  return c && slot >= 0 && slot < 8 ? &c->lights[slot] : nullptr;
}

/* p . M for a row vector (x, y, z, w) and the 4x4 view matrix. */
void transform(const float v[3], float w, const float m[16], float out[3]) {
  // With w = 1 a position picks up the translation row m[12..14], so the origin becomes (m[12],
  // m[13], m[14]); with w = 0 a direction is only rotated.
  for (int c = 0; c < 3; ++c)
    out[c] = v[0] * m[c] + v[1] * m[4 + c] + v[2] * m[8 + c] + w * m[12 + c];
}

}  // namespace

void _VLrenderer_lighttype(int slot, int type) {
  if (VLlightslot *l = slot_of(slot)) l->type = type;
}

void _VLrenderer_lightintensity(int slot, float intensity) {
  if (VLlightslot *l = slot_of(slot)) {
    // A single intensity becomes a grey colour with full alpha, so intensity 0.5 stores (0.5, 0.5,
    // 0.5, 1).
    l->color[0] = l->color[1] = l->color[2] = intensity;
    l->color[3] = 1.0f;
  }
}

void _VLrenderer_lightattenuation(int slot, float a0, float a1, float a2) {
  if (VLlightslot *l = slot_of(slot)) {
    l->attenuation[0] = a0;
    l->attenuation[1] = a1;
    l->attenuation[2] = a2;
  }
}

void _VLrenderer_lightfalloff(int slot, float falloff) {
  if (VLlightslot *l = slot_of(slot)) l->falloff = falloff;
}

void _VLrenderer_lightangle(int slot, float theta, float phi) {
  if (VLlightslot *l = slot_of(slot)) {
    l->theta = theta;
    l->phi = phi;
  }
}

void _VLrenderer_lightposition(int slot, const float pos[3]) {
  if (VLlightslot *l = slot_of(slot))
    for (int i = 0; i < 3; ++i) l->position[i] = pos[i];
}

void _VLrenderer_lightdirection(int slot, const float dir[3]) {
  if (VLlightslot *l = slot_of(slot))
    for (int i = 0; i < 3; ++i) l->direction[i] = dir[i];
}

void _VLrenderer_lighton(int slot) {
  VLlightslot *l = slot_of(slot);
  VLdevice *dev = _VLdevice();
  if (!l || !dev) return;
  // Uses the view matrix of the current context at switch-on time, so a light switched on after
  // the view is set lands in that view's eye space; slot_of being non-null already proves a
  // current context exists.
  const float *view = _VLrender().current->view;
  VLlightdesc d = {};
  d.type = l->type;
  for (int i = 0; i < 4; ++i) d.color[i] = l->color[i];
  transform(l->position, 1.0f, view, d.position);
  transform(l->direction, 0.0f, view, d.direction);
  d.range = l->range;
  d.falloff = l->falloff;
  for (int i = 0; i < 3; ++i) d.attenuation[i] = l->attenuation[i];
  d.theta = l->theta;
  d.phi = l->phi;
  dev->setlight(slot, &d);
  dev->lighton(slot, true);
  // This flag lets the light upload switch off slots whose light has gone.
  l->on = 1;
}

// Only the device switch and the on flag change; the stored values stay, so a later lighton uses
// them again.
void _VLrenderer_lightoff(int slot) {
  VLlightslot *l = slot_of(slot);
  VLdevice *dev = _VLdevice();
  if (!l || !dev) return;
  dev->lighton(slot, false);
  l->on = 0;
}
