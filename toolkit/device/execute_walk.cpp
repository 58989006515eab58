/* The checked walk over an execute buffer's instruction area. */
#include "device/execute_walk.h"

#include <string.h>

namespace {

// Per-walk state. processed is the end of the latest process item's range, not the highest end
// seen: after processing [0, 100) and then [10, 20), it is 20, so a triangle that uses vertex 50
// is rejected.
struct Walk {
  const uint8_t *buffer;
  uint32_t vertexcount;
  uint32_t processed = 0;      /* vertices made available by process items */
  VLexecvisitor *v;
};

// The declared item size must equal the opcode's own size, and all items must fit in the bytes
// left. count is at most 65535 and want at most 12, so the product cannot overflow. An unknown
// opcode gives want 0 and is rejected later by visit's default case.
bool items_fit(const VLinstruction &ins, uint32_t want, uint32_t left) {
  return ins.size == want && uint32_t(ins.count) * want <= left;
}

bool check_triangles(const VLtriangleitem *t, uint32_t n, uint32_t limit) {
  for (uint32_t i = 0; i < n; ++i)
    if (t[i].v1 >= limit || t[i].v2 >= limit || t[i].v3 >= limit) return false;
  return true;
}

bool check_lines(const VLlineitem *l, uint32_t n, uint32_t limit) {
  for (uint32_t i = 0; i < n; ++i)
    if (l[i].v1 >= limit || l[i].v2 >= limit) return false;
  return true;
}

// The run [first, first + count) must end at or before limit. The sum is widened so that 16-bit
// values cannot wrap: first 1000 with count 30 against limit 1024 gives 1030, which fails.
bool check_points(const VLpointitem *p, uint32_t n, uint32_t limit) {
  for (uint32_t i = 0; i < n; ++i)
    if (uint32_t(p[i].first) + p[i].count > limit) return false;
  return true;
}

/* One instruction's items; false when they do not check. */
bool visit(Walk &w, const VLinstruction &ins, const uint8_t *items) {
  uint32_t n = ins.count;
  switch (ins.opcode) {
    case VLOP_LIGHTSTATE:
    case VLOP_RENDERSTATE:
    case VLOP_TRANSFORMSTATE:
      for (uint32_t i = 0; i < n; ++i) {
        VLstateitem s;
        // State and process items are copied out. Primitive items below are read in place, which
        // relies on the alignment check in _VLexec_walk.
        memcpy(&s, items + i * sizeof s, sizeof s);
        if (ins.opcode == VLOP_LIGHTSTATE) w.v->lightstate(s.code, s.value);
        else if (ins.opcode == VLOP_RENDERSTATE) w.v->renderstate(s.code, s.value);
        else w.v->transformstate(s.code, s.value);
      }
      return true;
    case VLOP_PROCESSVERTICES:
      for (uint32_t i = 0; i < n; ++i) {
        VLprocessitem p;
        memcpy(&p, items + i * sizeof p, sizeof p);
        // The sum is done in 64 bits because count is 32-bit: start 1 with count 0xFFFFFFFF would
        // wrap to 0 in 32 bits.
        if (uint64_t(p.start) + p.count > w.vertexcount) return false;
        w.processed = p.start + p.count;
        w.v->process(p.flags, p.start, p.count);
      }
      return true;
    case VLOP_TRIANGLE: {
      // Every header and item size is a multiple of 4 (4, 8, 12), so each item stays on the 4-byte
      // boundary that the instruction area starts on.
      auto t = reinterpret_cast<const VLtriangleitem *>(items);
      if (!check_triangles(t, n, w.processed)) return false;
      w.v->triangles(t, n);
      return true;
    }
    case VLOP_LINE: {
      auto l = reinterpret_cast<const VLlineitem *>(items);
      if (!check_lines(l, n, w.processed)) return false;
      w.v->lines(l, n);
      return true;
    }
    case VLOP_POINT: {
      auto p = reinterpret_cast<const VLpointitem *>(items);
      if (!check_points(p, n, w.processed)) return false;
      w.v->points(p, n);
      return true;
    }
    default:
      return false;
  }
}

uint32_t item_size(uint8_t opcode) {
  switch (opcode) {
    case VLOP_LIGHTSTATE:
    case VLOP_RENDERSTATE:
    case VLOP_TRANSFORMSTATE: return sizeof(VLstateitem);
    case VLOP_PROCESSVERTICES: return sizeof(VLprocessitem);
    case VLOP_TRIANGLE: return sizeof(VLtriangleitem);
    case VLOP_LINE: return sizeof(VLlineitem);
    case VLOP_POINT: return sizeof(VLpointitem);
    default: return 0;
  }
}

}  // namespace

bool _VLexec_walk(const uint8_t *buffer, uint32_t vertexcount, uint32_t instroffset,
                  uint32_t instrlength, VLexecvisitor *v) {
  if (vertexcount > VLEXEC_MAXVERTICES) return false;
  // The vertex area must end at or before instroffset (1024 vertices take 32768 bytes), and the
  // instruction area must lie inside the buffer. The subtraction is done only after instroffset
  // has been bounded, so it cannot wrap.
  if (instroffset < vertexcount * 32u || instroffset > VLEXEC_BUFFERSIZE ||
      instrlength > VLEXEC_BUFFERSIZE - instroffset)
    return false;
  Walk w{buffer, vertexcount, 0, v};
  /* Items are read in place: instructions start on 4-byte boundaries. */
  if (reinterpret_cast<uintptr_t>(buffer + instroffset) % 4) return false;
  uint32_t at = 0;
  // The loop runs only while a whole 4-byte header fits.
  while (at + sizeof(VLinstruction) <= instrlength) {
    VLinstruction ins;
    memcpy(&ins, buffer + instroffset + at, sizeof ins);
    at += sizeof ins;
    // Bytes after VLOP_EXIT are never looked at.
    if (ins.opcode == VLOP_EXIT) return true;
    if (!items_fit(ins, item_size(ins.opcode), instrlength - at)) return false;
    if (!visit(w, ins, buffer + instroffset + at)) return false;
    at += uint32_t(ins.count) * ins.size;
  }
  // Without VLOP_EXIT, the walk succeeds only if the instructions use up the length exactly; 1 to
  // 3 stray trailing bytes fail it.
  return at == instrlength;
}
