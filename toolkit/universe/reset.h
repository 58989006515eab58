/* Tests: one reset of every family's process-wide state, so that each test
 * starts from what a fresh process has. */
#ifndef VLX_UNIVERSE_RESET_H
#define VLX_UNIVERSE_RESET_H

/* Forgets the state of every family, from the top floor down (call it with
 * no universe, after VLuniverse_delete). What outlives a universe in a
 * program stays: the opened 3D device and its context, the platform
 * layer's start-up, the initialisation-file resources. */
void _VLtoolkit_reset(void);

#endif
