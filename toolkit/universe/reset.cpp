/* The reset of every family's state, for tests: see reset.h. */
#include "universe/reset.h"

#include "core/records.h"
#include "core/state.h"
#include "devices/devices_state.h"
#include "display/display_state.h"
#include "geometry/state.h"
#include "models/vrml/vrml_internal.h"
#include "motion/motion_internal.h"
#include "object/object_internal.h"
#include "render/render_state.h"
#include "scene/light_internal.h"
#include "scene/state.h"
#include "texture/texture_state.h"
#include "universe/universe_state.h"

// _VLtextures_reset frees only the recent entries, so the texture records must already be gone;
// VLuniverse_delete ensures that through _VLtexture_releasetables before this reset runs.
void _VLtoolkit_reset(void) {
  _VLdevices_reset();
  _VLdisplay_reset();
  _VLrender_reset();
  _VLvrml_reset();
  _VLtextures_reset();
  _VLmotion_reset();
  _VLobjects_reset();
  _VLlights_reset();
  _VLscene_reset();
  _VLgeometry_reset();
  _VLuniverses_reset();
  _VLrecords_reset();
  _VLcore_reset();
}
