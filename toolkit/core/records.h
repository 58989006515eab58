/* Where the shared records of vlx/records.h are kept: the current
 * universe, the renderer's settings and the display table. The universe
 * family sets the universe when it makes or deletes one, the display
 * family the settings and the table; every family reads them through the
 * accessors of vlx/records.h. One accessor, and a reset for tests. */
#ifndef VLX_CORE_RECORDS_H
#define VLX_CORE_RECORDS_H

#include "vlx/records.h"

struct VLrecordstate {
  VLuniverse *universe = nullptr;        /* the current universe */
  VLrenderersettings *settings = nullptr;  /* made by VLrenderer_init */
  VLdisplay displays[1] = {};
  int ndisplays = 0;
};

VLrecordstate &_VLrecords(void);
/* Tests: forget the records (after VLuniverse_delete; frees nothing). */
void _VLrecords_reset(void);

#endif
