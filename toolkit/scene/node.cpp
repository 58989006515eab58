/* Node construction: the allocation of every stored node type with its
 * payload's initial values, the public constructors, Roots and the
 * universe's root list, and the type predicates and reported types.
 * Constructors append the new node as the parent's last child, or put it
 * under the orphan holder when the parent is null. */
#include <stdlib.h>
#include <string.h>

#include "geometry/events.h"
#include "scene/light_internal.h"
#include "scene/loop.h"
#include "scene/scene_internal.h"
#include "scene/state.h"
#include "vlx/diag.h"
#include "vlx/geometry.h"
#include "vlx/records.h"

namespace {

// Indexed by a node's type number, so the order must follow the VLNODE_* numbering; entry 0 is
// empty, and each name is padded to ten characters so listings line up.
const char *const kTypeNames[] = {
    "",           "Xform     ", "Lod       ", "MLod      ", "Switch    ", "MSwitch   ",
    "Geometry  ", "MGeometry ", "Group     ", "Separator ", "MSeparator", "VLobject  ",
    "Light     ", "MLight    ", "Anchor    ", "Inline    ", "Xformsep  ", "Material  ",
    "Fog       ", "Ambient   ", "Rendering ", "Root      "};

// The allocation size of each stored type. Any type not listed, Group and Xformsep among them,
// gets a VLgroupnode-sized block, so a new type with its own payload struct must be added here.
size_t node_size(int type) {
  switch (type) {
    case VLNODE_XFORM: return sizeof(VLxformnode);
    case VLNODE_LOD: return sizeof(VLlodnode);
    case VLNODE_SWITCH: return sizeof(VLswitchnode);
    case VLNODE_GEOMETRY: return sizeof(VLgeometrynode);
    case VLNODE_SEPARATOR:
    case VLNODE_ROOT: return sizeof(VLsepnode);
    case VLNODE_OBJECT: return sizeof(VLobjectnode);
    case VLNODE_LIGHT: return sizeof(VLlightnode);
    case VLNODE_ANCHOR: return sizeof(VLanchornode);
    case VLNODE_INLINE: return sizeof(VLinlinenode);
    case VLNODE_MATERIAL: return sizeof(VLmaterialnode);
    case VLNODE_FOG: return sizeof(VLfognode);
    case VLNODE_AMBIENT: return sizeof(VLambientnode);
    case VLNODE_MTABLE: return sizeof(VLmtablenode);
    default: return sizeof(VLgroupnode);   /* Group, Xformsep */
  }
}

/* Initial payload values besides zero. */
void init_payload(VLnode *n) {
  // Only values other than zero are set here, since alloc_node has already cleared the whole
  // block.
  switch (n->type) {
    case VLNODE_XFORM: VLm4_identity(&static_cast<VLxformnode *>(n)->matrix); break;
    case VLNODE_SWITCH: static_cast<VLswitchnode *>(n)->which = VLSWITCH_NONE; break;
    case VLNODE_SEPARATOR:
    case VLNODE_ROOT: static_cast<VLsepnode *>(n)->culling = VLCULL_DEFAULT; break;
    case VLNODE_OBJECT: VLm4_identity(&static_cast<VLobjectnode *>(n)->matrix); break;
    // A Light node starts switched on.
    case VLNODE_LIGHT: static_cast<VLlightnode *>(n)->on = 1; break;
    case VLNODE_AMBIENT: {
      VLambientnode *a = static_cast<VLambientnode *>(n);
      a->colour[0] = a->colour[1] = a->colour[2] = 1.0f;
      a->intensity = 0.4f;
      break;
    }
    default: break;
  }
}

// Makes a zeroed node of the given type with its new-node flags and initial payload, linked
// nowhere; callers link it or keep it as a root.
VLnode *alloc_node(int type) {
  size_t size = node_size(type);
  VLnode *n = static_cast<VLnode *>(VLmalloc(size));
  memset(static_cast<void *>(n), 0, size);
  n->type = static_cast<uint8_t>(type);
  // The type must be stored first, because _VLnode_haschildren reads n->type to choose between the
  // group and leaf flags.
  n->flags = _VLnode_haschildren(n) ? VLNODEFLAGS_NEWGROUP : VLNODEFLAGS_NEWLEAF;
  init_payload(n);
  return n;
}

// Takes the parent by reference so the caller's pointer is replaced by the node that actually
// receives children.
bool resolve_parent(VLnode *&parent) { return _VLnode_resolveparent(&parent); }

// Returns null when a non-null parent does not resolve to a grouping node; a null parent puts the
// new node under the orphan holder.
VLnode *new_checked(int type, VLnode *parent) {
  if (!resolve_parent(parent)) return nullptr;
  return _VLnode_new(type, parent);
}

// Depends on VLlight keeping its node pointer as its first field, the same field light.cpp reads
// as light->node.
VLnode **light_nodeslot(VLlight *light) {
  /* The light record's first field is its node pointer. */
  return reinterpret_cast<VLnode **>(light);
}

}  // namespace

/* ---------- predicates and resolution ---------- */

bool _VLnode_isgrouping(const VLnode *n) {
  // These are the types that can be parents. An object node has children but is not a grouping
  // node, so nothing can be built under it directly.
  switch (n->type) {
    case VLNODE_LOD: case VLNODE_SWITCH: case VLNODE_GROUP: case VLNODE_SEPARATOR:
    case VLNODE_ANCHOR: case VLNODE_INLINE: case VLNODE_XFORMSEP: case VLNODE_ROOT:
      return true;
    default:
      return false;
  }
}

bool _VLnode_haschildren(const VLnode *n) {
  return _VLnode_isgrouping(n) || n->type == VLNODE_OBJECT;
}

const char *_VLnode_typename(int type) {
  if (type < 0 || type >= static_cast<int>(sizeof kTypeNames / sizeof kTypeNames[0])) return "";
  return kTypeNames[type];
}

// A movable node with children holds its content as its last child; with VLNODEFLAG_DEEPCONTENT
// the content is that child's first child. A movable node with no children, and any node that is
// not movable, is its own content.
VLnode *_VLnode_content(VLnode *n) {
  if (!(n->flags & VLNODEFLAG_MOVABLE) || !_VLnode_haschildren(n)) return n;
  VLnodelink *last = _VLnode_group(n)->lastchild;
  if (!last) return n;
  VLnode *content = last->child;
  if (!(content->flags & VLNODEFLAG_DEEPCONTENT)) return content;
  if (!_VLnode_haschildren(content) || !_VLnode_group(content)->firstchild) return content;
  return _VLnode_group(content)->firstchild->child;
}

// The transform of a movable node is its first child; the node itself is returned when it has
// none.
VLnode *_VLnode_transformnode(VLnode *n) {
  if (!(n->flags & VLNODEFLAG_MOVABLE) || !_VLnode_haschildren(n)) return n;
  VLnodelink *first = _VLnode_group(n)->firstchild;
  return first ? first->child : n;
}

/* ---------- construction ---------- */

bool _VLnode_resolveparent(VLnode **parent) {
  // A null parent is accepted and later becomes the orphan holder. Any other parent is swapped for
  // its content, so passing a movable node builds under its content.
  if (!*parent) return true;
  *parent = _VLnode_content(*parent);
  return _VLnode_isgrouping(*parent);
}

namespace {

/* A deleted geometry takes its Geometry node with it. */
void geometry_freed(VLnode *node, VLgeometry *g) {
  // The node's pointer is cleared first when it names g, so the node being deleted no longer
  // refers to the geometry that is going.
  if (node->type == VLNODE_GEOMETRY) {
    VLgeometrynode *gn = static_cast<VLgeometrynode *>(node);
    if (gn->geometry == g) gn->geometry = nullptr;
  }
  VLnode_delete(node);
}

}  // namespace

/* The geometry family tells the scene when a shown geometry changes or
 * goes; registered with the first Geometry node. */
void _VLscene_registergeometryevents(void) {
  // Each call stores the same two handlers again, so repeated registration changes nothing.
  VLgeometryevents &events = _VLgeometry_events();
  events.nodechanged = VLnode_markchanged;
  events.geometryfreed = geometry_freed;
}

VLnode *_VLgeometrynode_make(VLnode *parent, VLgeometry *geometry) {
  // Registers on every Geometry node made, so geometry events reach the scene even before a
  // universe has registered them.
  _VLscene_registergeometryevents();
  VLnode *n = _VLnode_new(VLNODE_GEOMETRY, parent);
  static_cast<VLgeometrynode *>(n)->geometry = geometry;
  // This back pointer is what VLgeometrynode_new checks to refuse a second node for the same
  // geometry.
  geometry->node = n;
  return n;
}

VLnode *_VLnode_new(int type, VLnode *parent) {
  VLnode *n = alloc_node(type);
  _VLnode_link(parent ? parent : _VLscene_orphans(), n, nullptr);
  return n;
}

VLnode *VLrootnode_new(void) {
  VLuniverse *u = VLuniverse_current();
  if (!u) return nullptr;
  // A Root has no parent. It is appended at the tail of the universe's root list, so roots keep
  // their order of creation.
  VLnode *root = alloc_node(VLNODE_ROOT);
  VLrootcell *cell = static_cast<VLrootcell *>(VLmalloc(sizeof *cell));
  cell->node = root;
  cell->next = nullptr;
  VLrootcell **at = &u->roots;
  while (*at) at = &(*at)->next;
  *at = cell;
  return root;
}

VLnode *VLgroupnode_new(VLnode *parent) { return new_checked(VLNODE_GROUP, parent); }
VLnode *VLsepnode_new(VLnode *parent) { return new_checked(VLNODE_SEPARATOR, parent); }
VLnode *VLswitchnode_new(VLnode *parent) { return new_checked(VLNODE_SWITCH, parent); }
VLnode *VLlodnode_new(VLnode *parent) { return new_checked(VLNODE_LOD, parent); }
VLnode *VLxformsepnode_new(VLnode *parent) { return new_checked(VLNODE_XFORMSEP, parent); }
VLnode *VLanchornode_new(VLnode *parent) { return new_checked(VLNODE_ANCHOR, parent); }
VLnode *VLinlinenode_new(VLnode *parent) { return new_checked(VLNODE_INLINE, parent); }
VLnode *VLxformnode_new(VLnode *parent) { return new_checked(VLNODE_XFORM, parent); }
VLnode *VLambientnode_new(VLnode *parent) { return new_checked(VLNODE_AMBIENT, parent); }
VLnode *VLmtablenode_new(VLnode *parent) { return new_checked(VLNODE_MTABLE, parent); }

VLnode *VLgeometrynode_new(VLnode *parent, VLgeometry *geometry) {
  // A geometry that already has a node, or a parent that resolves to a non-grouping node, gives
  // null.
  if (!geometry || geometry->node || !resolve_parent(parent)) return nullptr;
  return _VLgeometrynode_make(parent, geometry);
}

VLnode *VLlightnode_new(VLlight *light, VLnode *parent) {
  // A light that already has a Light node is refused, so each light has at most one.
  if (!light || *light_nodeslot(light) || !resolve_parent(parent)) return nullptr;
  VLnode *n = _VLnode_new(VLNODE_LIGHT, parent);
  static_cast<VLlightnode *>(n)->light = light;
  *light_nodeslot(light) = n;
  return n;
}

static VLnode *default_light_node(VLnode *parent, int kind) {
  // The parent is checked before the light is made, so a bad parent leaves no stray light. A light
  // that cannot be made, for example with all numbers in use, gives no node.
  if (!resolve_parent(parent)) return nullptr;
  VLlight *light = _VLlight_newdefault(kind);
  if (!light) return nullptr;
  VLnode *n = _VLnode_new(VLNODE_LIGHT, parent);
  static_cast<VLlightnode *>(n)->light = light;
  *light_nodeslot(light) = n;
  return n;
}

VLnode *VLdirlightnode_new(VLnode *parent) {
  return default_light_node(parent, VLLIGHTKIND_DIRECTED);
}

VLnode *VLpointlightnode_new(VLnode *parent) {
  return default_light_node(parent, VLLIGHTKIND_POINT);
}

/* Objects are the object family's records: it says which node an object
 * keeps and takes the new one. */
VLnode *VLobjectnode_new(VLobject *object) {
  if (!object) return nullptr;
  VLsceneevents &events = _VLscene().events;
  // When the object family reports a node the object already keeps, that node is returned and
  // nothing new is made.
  if (VLnode *own = events.objectnode ? events.objectnode(object) : nullptr) return own;
  // Object nodes are made without a parent and so go under the orphan holder.
  VLnode *n = _VLnode_new(VLNODE_OBJECT, nullptr);
  static_cast<VLobjectnode *>(n)->object = object;
  if (events.objectnodemade) events.objectnodemade(object, n);
  return n;
}

/* ---------- reported types ---------- */

int VLnode_gettype(VLnode *node) {
  if (!node) return 0;
  // Reported from the content node: an Ambient node reports as Light, and a movable node adds one.
  // A movable node whose content is a Geometry node therefore reports Geometry's number plus one,
  // matching the pairing of the M names in kTypeNames.
  VLnode *content = _VLnode_content(node);
  int type = content->type == VLNODE_AMBIENT ? int(VLNODE_LIGHT) : int(content->type);
  if (node->flags & VLNODEFLAG_MOVABLE) type += 1;
  return type;
}

int VLnode_ismovable(VLnode *node) {
  return node && (node->flags & VLNODEFLAG_MOVABLE) ? 1 : 0;
}
