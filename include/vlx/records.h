/* The records that every family of the toolkit reads, and the accessors
 * that find them: the universe (the one simulation state of the process,
 * whose lists hold everything the toolkit made), its window options block,
 * its window records, and the renderer's settings and display table. Only
 * the data lives on this floor: the universe family makes and runs the
 * universe, the display family makes the windows and the renderer's
 * settings, and every family keeps its own behaviour on them. */
#ifndef VLX_RECORDS_H
#define VLX_RECORDS_H

#include <stdint.h>

struct VLviewpoint;
struct VLobjectholder;
struct VLportal;
struct VLsensor;
struct VLobject;
struct VLsequence;
struct VLpath;
struct VLlight;
struct VLmotionlink;
struct VLnode;
struct VLrendercontext;
struct VLrenderstate;
struct VLsyswindow;
struct VLsettings;
struct VLwindow;

/* ---------- the universe ---------- */

/* Rendering-options bits. 128 or more is stored as exactly 128 (wireframe). */
enum {
  VLRENDER_TEXTURE = 1,
  VLRENDER_LIGHTING = 4,
  VLRENDER_SMOOTH = 8,
  VLRENDER_PERSPECTIVE = 32,
  VLRENDER_WIREFRAME = 128
};

/* Codes of the per-frame events, run in the universe's event order. */
enum {
  VLEVENT_ACTION = 1,     /* the application's action function */
  VLEVENT_MOTION = 2,     /* motion links and sequences */
  VLEVENT_TASKS = 3,      /* the task list */
  VLEVENT_PATHS = 4       /* recording and playing paths */
};

/* Value of the renderer-ready marker once the renderer start-up completed. */
#define VLRENDERER_READY 0x22

/* One cell of the universe's list of scene roots. */
struct VLrootcell {
  VLnode *node;
  VLrootcell *next;
};

typedef void (*VLaction)(void);

struct VLuniverse {
  char *name;                       /* "untitled" at creation */
  VLviewpoint *viewpoint;           /* current viewpoint */
  VLviewpoint *viewpoints;          /* all viewpoints */
  VLwindow *windows;                /* all windows, in creation order */
  VLobjectholder *holders;          /* object holders from universe loading */
  VLobjectholder *holder;           /* current holder (head, after ready) */
  uint32_t bgcolor;                 /* 0x00RRGGBB */
  VLportal *portals;
  uint16_t nevents;                 /* 4 */
  uint16_t events[4];               /* 1, 2, 3, 4 */
  VLsensor *sensors;
  VLobject *objects;
  VLsequence *sequences;
  VLpath *paths;
  VLlight *lights[3];               /* the three light lists */
  float ambient;                    /* ambient intensity */
  uint8_t ambientrgb[3];            /* ambient colour r, g, b */
  uint8_t renderchanged;            /* options switched wireframe <-> solid */
  uint8_t renderchanged_aux;        /* the byte after it, cleared with it */
  uint8_t prevrenderchanged;        /* copy of renderchanged at frame end */
  float framerate;                  /* frames/s over the last 30 frames */
  uint32_t framecount;              /* frames run since creation */
  VLaction action;                  /* event 1; a do-nothing function at first */
  uint8_t running;                  /* 1 while VLuniverse_go loops */
  uint8_t unchanged;                /* 1 after a frame was rendered */
  uint8_t two;                      /* set to 2 at creation; unused */
  uint8_t rendering;                /* rendering options, 13 at creation */
  uint8_t portalsenabled;           /* 1 at creation */
  VLsettings *settings;             /* initialisation settings (owned) */
  uint8_t ready;                    /* VLRENDERER_READY after renderer start-up */
  VLmotionlink *motionlinks;
  VLrootcell *roots;                /* scene roots */
  float scale[3];                   /* 1.0 each; unused */
  float contentscale;               /* float after the content lists; 1.0 */
  void *world;                      /* shared-world record (unused here) */
};

/* The current universe, or null. */
VLuniverse *VLuniverse_current(void);
VLviewpoint *VLuniverse_getviewpoint(void);
VLviewpoint *VLuniverse_getviewpoints(void);
VLwindow *VLuniverse_getwindows(void);
/* First Root of the root list, or null. */
VLnode *VLuniverse_getrootnode(void);
/* The loop ends after the frame in progress. */
void VLuniverse_stop(void);

/* ---------- windows ---------- */

#define VLWINDOW_MAX 8

/* Toolkit key codes queued for function and navigation keys. */
enum {
  VLKEY_F1 = 0x423,     /* F1 .. F12 are 0x423 .. 0x42E */
  VLKEY_F12 = 0x42E,
  VLKEY_HOME = 0x42F,
  VLKEY_PAGEUP = 0x431,
  VLKEY_END = 0x437,
  VLKEY_PAGEDOWN = 0x439,
  VLKEY_UP = 0x3E8,
  VLKEY_DOWN = 0x3E9,
  VLKEY_RIGHT = 0x3EA,
  VLKEY_LEFT = 0x3EB
};

/* Projection modes. */
enum { VLPROJ_PERSPECTIVE = 1, VLPROJ_STEREO = 2, VLPROJ_OFFAXIS = 3, VLPROJ_PARALLEL = 4 };

struct VLfrustum {
  float left, right, top, bottom, hither, yon;
};

typedef void (*VLdrawcallback)(VLwindow *window);

/* A window record, in the universe's window list in creation order. */
struct VLwindow {
  bool attached;                 /* adopted an existing system window */
  VLrendercontext *context;
  VLdrawcallback draw2d, draw3d;
  uint8_t in3d, in2d;            /* inside a draw callback */
  int32_t mode;                  /* drawing mode: 1 draws */
  VLviewpoint *viewpoint;
  VLviewpoint *viewpoint2;       /* eye 1 outside drawing mode 1 */
  VLnode *root;
  VLrenderstate *renderstate;
  int32_t numpolys;              /* polygons drawn in the last frame */
  uint32_t bgcolor;              /* 0xRRGGBB */
  int32_t eye;                   /* 0 left, 1 right */
  int32_t width, height, x, y;   /* client size, screen position */
  float aspect;
  int32_t display;
  uint32_t state;                /* bit 0 visible */
  uint8_t drawing;               /* 0: skipped by the renderer */
  VLsyswindow *syswindow;
  int32_t projection;            /* VLPROJ_*, 1 at creation */
  VLfrustum frustum[2];          /* per eye */
  float hither, yon, t, ta;      /* near, far, tan(half fov), t * aspect */
  uint32_t flags;                /* creation flags */
  int32_t number;                /* slot number 0..7 */
  VLwindow *next;
};

/* Geometry flag bits: x counts from the right edge, y from the bottom edge. */
enum { VLGEOM_XNEGATIVE = 16, VLGEOM_YNEGATIVE = 32 };

/* The window options block, one per universe. */
struct VLsettings {
  uint32_t geomflags;        /* 0 */
  int32_t x, y;              /* 0, 0 */
  int32_t width, height;     /* 640, 480 */
  uint32_t bgcolor;          /* 0x0000FF */
  int32_t word1;             /* 1 */
  int32_t word2;             /* 0 */
  int32_t word3;             /* 13 */
  float ambient;             /* 0.4 */
  uint32_t ambientrgb;       /* 0xFFFFFF */
  float halffov;             /* 0.6981317 (40 degrees) */
  float hither;              /* 1.0 */
  float yon;                 /* 65536.0 */
  uint8_t coplanar;          /* 0 */
  uint8_t old3ds;            /* 0 */
  uint8_t byte1;             /* 0 */
  uint8_t oldwfront;         /* 0 */
  uint8_t verbose;           /* 0: verbose geometry-completion messages */
  uint8_t writeuv;           /* 0 */
  uint8_t write12;           /* 1 */
  uint8_t bytes[6];          /* 0, 0, 1, 1, 0, 0 */
  uint8_t pumpmessages;      /* 1: the loop dispatches window messages */
};

/* ---------- the renderer's settings and display table ---------- */

/* Renderer settings, created by VLrenderer_init. */
struct VLrenderersettings {
  float ambient[4];              /* universe ambient colour x intensity / 255 */
  VLlight *lights[8];
  uint8_t uploaded[8];
  uint8_t ambientuploaded;
  int32_t maxtexsize;            /* VLXMAXTEXSIZE, 1024 */
  uint8_t sqrtex;                /* VLXSQRTEX */
  int32_t display;               /* main display index, 0 */
};

/* The display table (one display). */
struct VLdisplay {
  int32_t width, height;
  int32_t active;                /* 1 */
  int32_t reserved;              /* 0 */
  int32_t processor;             /* -1 */
};

/* The renderer settings, or null before VLrenderer_init. */
VLrenderersettings *VLrenderer_settings(void);
/* The display table entry, or null. */
VLdisplay *VLrenderer_display(int index);

#endif
