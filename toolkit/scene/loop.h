/* What the universe calls in the scene family besides its public
 * operations (VLscene_deleteall). */
#ifndef VLX_SCENE_LOOP_H
#define VLX_SCENE_LOOP_H

struct VLuniverse;

/* Deletes the lights of one of the universe's light lists. */
void _VLlights_deletelist(VLuniverse *u, int list);
/* Registers the scene's handlers of geometry events (a shown geometry
 * changed or is deleted). Universe creation calls it, and so does the
 * first Geometry node made. */
void _VLscene_registergeometryevents(void);

#endif
