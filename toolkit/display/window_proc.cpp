/* The toolkit's window procedure: what each window message does to the
 * window records, the render contexts, the mouse state and the key ring.
 * Messages for windows that are not in the list are ignored. */
#include "display/display_state.h"
#include "platform/platform.h"
#include "vlx/renderer.h"
#include "vlx/records.h"
#include "vlx/window.h"

namespace {

// Run for VLWM_USER, which finish sends while creating a window: the platform's client rectangle
// replaces the record's position and size, and the render context is made at that size. If the
// context comes back null, finish deletes the window.
void create_context(VLwindow *w, VLsyswindow *sys) {
  int x, y, width, height;
  _VLplatform_clientrect(sys, &x, &y, &width, &height);
  w->x = x;
  w->y = y;
  w->width = width;
  w->height = height;
  w->context = VLrendercontext_new(w, width, height, x, y);
}

// Button numbers outside 0-2 are dropped. anydown is read before this message changes the state,
// so the capture is taken only on the first press. It is let go only when the last button is
// released. A double click also counts as a press.
void button(VLwindow *w, VLsyswindow *sys, int msg, long b) {
  VLmousestate &m = _VLdisplay().mouse;
  if (b < 0 || b > 2) return;
  m.window = w;
  bool anydown = m.down[0] || m.down[1] || m.down[2];
  if (msg == VLWM_BUTTONUP) {
    m.down[b] = 0;
    m.released[b] = 1;
    if (!(m.down[0] || m.down[1] || m.down[2])) _VLplatform_capture(sys, false);
    return;
  }
  m.down[b] = 1;
  m.pressed[b] = 1;
  if (msg == VLWM_BUTTONDBL) m.doubleclick[b] = 1;
  if (!anydown) _VLplatform_capture(sys, true);
}

}  // namespace

// Destroy notices and wave-completion notices are handled before the owner check, because neither
// of them refers to a known window record.
void _VLwindow_proc(void *owner, VLsyswindow *sys, int msg, long a, long b) {
  VLdisplaystate &ds = _VLdisplay();
  if (msg == VLWM_DESTROY) {
    /* The record is gone by now; the last window ends the loop. */
    if (ds.nwindows == 0) {
      _VLplatform_postquit();
      VLuniverse_stop();
    }
    return;
  }
  if (msg == VLWM_WAVEDONE) {
    /* Completion notices belong to no window. */
    if (ds.wavedone) ds.wavedone(a);
    return;
  }
  VLwindow *w = static_cast<VLwindow *>(owner);
  // This also drops any message that reaches a window after VLWM_CLOSE has deleted its record.
  if (!_VLwindow_known(w)) return;
  switch (msg) {
    case VLWM_CLOSE: VLwindow_delete(w); break;
    case VLWM_USER: create_context(w, sys); break;
    case VLWM_MOVE:
      w->x = int(a);
      w->y = int(b);
      if (w->context) {
        w->context->x = int(a);
        w->context->y = int(b);
      }
      break;
    case VLWM_SIZE:
      w->width = int(a);
      w->height = int(b);
      VLrendercontext_resize(w->context, int(a), int(b));
      break;
    case VLWM_SETFOCUS: ds.focus = w; break;
    case VLWM_KILLFOCUS: ds.focus = nullptr; break;
    case VLWM_BUTTONDOWN:
    case VLWM_BUTTONUP:
    case VLWM_BUTTONDBL: button(w, sys, msg, a); break;
    case VLWM_MOUSEMOVE:
      ds.mouse.window = w;
      // Only the low 16 bits of a and b are kept, as signed values.
      ds.mouse.x = int16_t(a);
      ds.mouse.y = int16_t(b);
      break;
    case VLWM_CHAR:
    // Characters and key presses both go into the one ring, in the order they arrive.
    case VLWM_KEYDOWN: _VLkeys_push(int(a)); break;
    case VLWM_SHOW:
      // Bit 0 of state is the shown bit that VLrenderer_frame checks before drawing a window.
      if (a) w->state |= 1u;
      else w->state &= ~1u;
      break;
    default: break;
  }
}

// When the ring is full, the oldest code is dropped by moving the head forward. For example, with
// a ring of 4 that is full and has its head at 1, the head moves to 2, and the new code lands in
// slot (2+3)%4 = 1, the place the oldest code held.
void _VLkeys_push(int code) {
  VLdisplaystate &ds = _VLdisplay();
  if (ds.keycount == VLKEYRING) {
    ds.keyhead = (ds.keyhead + 1) % VLKEYRING;
    ds.keycount--;
  }
  ds.keys[(ds.keyhead + ds.keycount) % VLKEYRING] = uint16_t(code);
  ds.keycount++;
}

// An empty ring returns 0, the same value as a pushed code 0.
int VLkey_get(void) {
  VLdisplaystate &ds = _VLdisplay();
  if (!ds.keycount) return 0;
  int code = ds.keys[ds.keyhead];
  ds.keyhead = (ds.keyhead + 1) % VLKEYRING;
  ds.keycount--;
  return code;
}

// The pointer is into the shared display state, so it shows every later mouse message.
VLmousestate *VLmouse_state(void) { return &_VLdisplay().mouse; }
