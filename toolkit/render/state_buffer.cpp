/* Writing and executing the state execute buffer. */
#include "render/state_buffer.h"

#include <string.h>

#include "device/device.h"
#include "render/render_state.h"
#include "vlx/records.h"
#include "vlx/render.h"

namespace {

/* Writes instructions of single items from the start of the buffer. */
struct Writer {
  // Each call writes from the buffer's start, so it overwrites whatever the previous call left
  // there.
  uint8_t *buf;
  uint32_t at = 0;
  // One item is an instruction header (opcode, item size, count 1) followed by one code/value
  // pair.
  void item(uint8_t opcode, uint32_t code, uint32_t value) {
    VLinstruction ins{opcode, sizeof(VLstateitem), 1};
    VLstateitem s{code, value};
    memcpy(buf + at, &ins, sizeof ins);
    memcpy(buf + at + sizeof ins, &s, sizeof s);
    at += sizeof ins + sizeof s;
  }
  // The exit instruction ends the block; the device executes from offset 0 over the bytes written
  // so far. With no device the block is written but not run.
  void run(void) {
    VLinstruction end{VLOP_EXIT, 0, 0};
    memcpy(buf + at, &end, sizeof end);
    at += sizeof end;
    if (VLdevice *dev = _VLdevice()) dev->execute(buf, 0, 0, at);
  }
};

}  // namespace

void _VLstate_execute(VLrendercontext *c, uint8_t opcode, uint32_t code, uint32_t value) {
  if (!c || !c->statebuffer) return;
  Writer w{c->statebuffer};
  w.item(opcode, code, value);
  w.run();
}

void _VLstate_initial(VLrendercontext *c) {
  if (!c || !c->statebuffer) return;
  Writer w{c->statebuffer};
  // Takes the packed ambient that _VLrender_start set, or the one the last frame uploaded.
  w.item(VLOP_LIGHTSTATE, VLLS_AMBIENT, _VLrender().packedambient);
  w.item(VLOP_RENDERSTATE, VLRS_SHADEMODE, VLSHADE_GOURAUD);
  w.item(VLOP_RENDERSTATE, VLRS_ZENABLE, 1);
  w.item(VLOP_RENDERSTATE, VLRS_TEXTUREHANDLE, 0);
  w.item(VLOP_RENDERSTATE, VLRS_BLENDENABLE, 0);
  w.run();
}
