/* A window's frame and the render family's part of windows and render
 * contexts, as the display family calls them: the display keeps the
 * windows, their contexts and the loop over windows; everything that
 * happens to a window between "clear" and "present" happens here. */
#ifndef VLX_RENDER_FRAME_H
#define VLX_RENDER_FRAME_H

struct VLwindow;
struct VLrendercontext;
struct VLrenderstate;

/* One frame of a window that draws and has a render context: background
 * cleared with depth, lights uploaded, the view set up and the scene drawn
 * (when the window has a viewpoint), the draw callbacks, then the frame
 * finished on the device and, on screen, copied to the window. */
void _VLrender_window(VLwindow *w);

/* A new window's render state (the traversal comes with its first frame). */
VLrenderstate *_VLrender_newwindowstate(int number);
/* Frees a window's render state and its traversal; null is ignored. */
void _VLrender_freewindowstate(VLrenderstate *rs);

/* A render context made or remade: it becomes the current one and gets the
 * initial state block. */
void _VLrender_contextready(VLrendercontext *c);
/* Drawing goes to this render context: its render target is selected on
 * the device. A context without a target, or no device, is ignored. */
void _VLrender_select(VLrendercontext *c);
/* A render context is deleted: drawing no longer goes to it. */
void _VLrender_forgetcontext(VLrendercontext *c);
/* The ramp size of a context's default material. */
int _VLrender_materialramp(void);

/* Renderer start-up (once the device is open) and shutdown. */
void _VLrender_start(void);
void _VLrender_stop(void);

/* View and projection set-up of a window for an eye (view.cpp). */
void _VLrenderer_setupview(VLwindow *w, int eye);
/* The projection matrix and the culling planes of a window (view.cpp). */
void _VLrenderer_projection(VLwindow *w, int eye, float out[16], VLrenderstate *rs);

#endif
