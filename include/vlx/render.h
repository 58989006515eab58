/* Drawing: the render contexts' records, the render traversal that turns a window's scene into two draw
 * lists, and their playback into execute buffers on the 3D device, with the
 * render-state codes, the drawing colour and the line, point, polygon,
 * geometry and bounding-box primitives. Everything drawn is batched: a block
 * of at most 1024 vertices is executed only when the state, the texture or
 * the colour changes or the buffer is full. */
#ifndef VLX_RENDER_H
#define VLX_RENDER_H

#include <stdint.h>

struct VLnode;
struct VLgeometry;
struct VLpoly;
struct VLtraversal;
struct VLwindow;

/* The five materials of a render context. */
enum {
  VLMAT_DEFAULT = 0,      /* lit, untextured */
  VLMAT_BACKGROUND = 1,
  VLMAT_TEXTURED = 2,     /* lit, textured */
  VLMAT_TEXTUREDUNLIT = 3,
  VLMAT_UNLIT = 4,        /* carries the drawing colour when lighting is off */
  VLMAT_COUNT = 5
};

struct VLmaterialslot {
  uint32_t handle;
  float diffuse[4], ambient[4], specular[4], emissive[4];
  float power;
  uint32_t texture;
  int rampsize;
};

struct VLlightslot {
  uint8_t on;
  int type;                      /* 0 directional, 1 point, 2 spot */
  float color[4];
  float position[3];             /* as given (world); the device gets view space */
  float direction[3];
  float range, falloff;
  float attenuation[3];
  float theta, phi;
};

/* One per window. */
struct VLrendercontext {
  int32_t x, y, width, height;   /* client area; at least 100 x 100 */
  int32_t bufwidth, bufheight;   /* size of the buffers */
  VLwindow *window;
  int target;                    /* the device's render target */
  float world[16], view[16], projection[16];
  VLlightslot lights[8];
  VLmaterialslot materials[VLMAT_COUNT];
  uint32_t texture;              /* current texture handle */
  uint8_t *execbuffer;           /* 49152 bytes: vertices, then instructions */
  uint8_t *statebuffer;          /* 8192 bytes */
  uint8_t *pixels;               /* read-back frame for on-screen copies */
};

/* Bits of a render state's flags. */
enum {
  VLRSFLAG_PARALLEL = 1,     /* a parallel projection: facing by the view direction */
  VLRSFLAG_SECONDPASS = 16,  /* playback's second pass: the translucent groups */
  VLRSFLAG_SMOOTH = 128      /* smooth shading */
};

/* Per-window state of the render traversal and playback. */
struct VLrenderstate {
  float viewrot[9];              /* the view matrix's 3x3, row by row */
  float viewtrans[3];            /* the view matrix's translation row */
  float eye[3];                  /* eye position (world; during playback in the
                                    coordinates of the entry being drawn) */
  float viewdir[3];              /* direction towards the viewer (parallel projection) */
  float planes[4][4];            /* culling side planes (y and z negated) */
  float hither, yon;
  uint32_t windowbit;            /* 1 << window number */
  uint32_t flags;                /* VLRSFLAG_* */
  int32_t polys;                 /* polygons emitted this frame */
  VLtraversal *traversal;        /* the render traversal's state (kept between frames) */
};

/* Render-state codes of VLrender_stateon / VLrender_stateoff; codes other
 * than these five are ignored. */
enum {
  VLSTATE_LIGHTING = 1,
  VLSTATE_COLORMATERIAL = 4,
  VLSTATE_TEXTURE = 5,
  VLSTATE_BLEND = 8,
  VLSTATE_ZBUFFER = 9
};

/* Draw-list entry kinds (low byte of an entry's second word). */
enum {
  VLDRAW_GEOMETRY = 6,
  VLDRAW_BBOX = 8,
  VLDRAW_OBJECT = 11,
  VLDRAW_LIGHTON = 12,
  VLDRAW_MATERIAL = 17,
  VLDRAW_FOG = 18,
  VLDRAW_AMBIENT = 19,
  VLDRAW_LIGHTOFF = 25
};

/* State-group flag bits of a compiled geometry. */
enum {
  VLGROUP_LIT = 1,
  VLGROUP_BLENDED = 2,
  VLGROUP_TEXTURED = 8,
  VLGROUP_TRANSLUCENT = 16,
  VLGROUP_SMOOTH = 128
};

/* Walks the Root into the traversal's two draw lists (nothing unless the
 * node is a Root) and plays them back on the current render context. */
void VLscene_render(VLnode *root, VLtraversal *t);
/* Lets the renderer prepare every geometry that a window can reach. */
void VLscene_prepare(void);

void VLrender_stateon(int code);
void VLrender_stateoff(int code);
/* The drawing colour, four floats in 0..1. */
void VLrender_setcolor(const float rgba[4]);
/* A line or a point in the current world matrix, in the drawing colour. */
void VLrender_line(const float a[3], const float b[3]);
void VLrender_point(const float p[3]);
/* A polygon of a compiled geometry (the batching of geometry drawing). */
void VLrender_polygon(VLpoly *p);
/* Draws a geometry through its compiled state groups. */
void VLrender_geometry(VLgeometry *g, VLrenderstate *rs);
/* Twelve lines through the eight corners of a box. */
void VLrender_bbox(const float centre[3], const float halfextents[3]);

#endif
