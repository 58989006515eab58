/* The fields each VRML node type accepts, with their parsers, their
 * enumeration sets and their defaults, and which node types hold
 * children. A field name a node type does not list is a syntax error. */
#include "models/vrml/vrml_internal.h"

namespace {

// Defines a set of keyword/value pairs named name, with name_values as its array and its count
// taken from the array's size; the value is what an ENUM or BITMASK field stores for that keyword.
#define SET(name, ...)                                   \
  const VLvrmlenumval name##_values[] = {__VA_ARGS__};   \
  const VLvrmlenumset name = {name##_values, int(sizeof name##_values / sizeof name##_values[0])}

SET(kJustification, {VLE_LEFT, 0}, {VLE_CENTER, 1}, {VLE_RIGHT, 2});
// These are bits: ALL is 3, the OR of SIDES (1) and BOTTOM (2), so the Cone default of 3 below
// selects every part.
SET(kConeParts, {VLE_SIDES, 1}, {VLE_BOTTOM, 2}, {VLE_ALL, 3});
// ALL is 7, the OR of SIDES 1, TOP 2 and BOTTOM 4.
SET(kCylinderParts, {VLE_SIDES, 1}, {VLE_TOP, 2}, {VLE_BOTTOM, 4}, {VLE_ALL, 7});
SET(kStyle, {VLE_NONE, 0}, {VLE_BOLD, 1}, {VLE_ITALIC, 2});
// All three family keywords map to the value 0.
SET(kFamily, {VLE_SERIF, 0}, {VLE_SANS, 0}, {VLE_TYPEWRITER, 0});
SET(kOrdering, {VLE_UNKNOWN_ORDERING, 0}, {VLE_CLOCKWISE, 1}, {VLE_COUNTERCLOCKWISE, 2});
SET(kShapeType, {VLE_UNKNOWN_SHAPE_TYPE, 0}, {VLE_SOLID, 1});
SET(kFaceType, {VLE_UNKNOWN_FACE_TYPE, 0}, {VLE_CONVEX, 1});
SET(kCulling, {VLE_OFF, 0}, {VLE_ON, 1}, {VLE_AUTO, 2});
SET(kWrap, {VLE_REPEAT, 0}, {VLE_CLAMP, 1});
SET(kMap, {VLE_NONE, 0}, {VLE_POINT, 1});
// Each binding keyword maps to its own keyword index, so the stored value can be compared with
// VLE_ codes directly, as VLvrmllevel's matbinding default of VLE_OVERALL is.
SET(kBindings, {VLE_NONE, VLE_NONE}, {VLE_DEFAULT, VLE_DEFAULT}, {VLE_OVERALL, VLE_OVERALL},
    {VLE_PER_PART, VLE_PER_PART}, {VLE_PER_PART_INDEXED, VLE_PER_PART_INDEXED},
    {VLE_PER_FACE, VLE_PER_FACE}, {VLE_PER_FACE_INDEXED, VLE_PER_FACE_INDEXED},
    {VLE_PER_VERTEX, VLE_PER_VERTEX}, {VLE_PER_VERTEX_INDEXED, VLE_PER_VERTEX_INDEXED});

// F has no default, and its floats are all 0. FD takes up to four float defaults, and any it omits
// stay 0. FE names the enumeration set and takes the default as a set value, not as a keyword. FI
// gives an integer default.
#define F(field, parser) {VLF_##field, VLP_##parser, nullptr, {0, 0, 0, 0}, 0}
#define FD(field, parser, ...) {VLF_##field, VLP_##parser, nullptr, {__VA_ARGS__}, 0}
#define FE(field, parser, set, idef) {VLF_##field, VLP_##parser, &set, {0, 0, 0, 0}, idef}
#define FI(field, parser, idef) {VLF_##field, VLP_##parser, nullptr, {0, 0, 0, 0}, idef}

// A field's position in its node table is also its slot in VLvrmlrecord::v, which get() relies on.
// No table may list more than VLVRML_MAXFIELDS (8) fields; SpotLight, the longest here, lists 7.
const VLvrmlfielddef kAsciiText[] = {F(STRING, MFSTRING), FD(SPACING, SFFLOAT, 1),
                                     FE(JUSTIFICATION, ENUM, kJustification, 0),
                                     F(WIDTH, MFFLOAT)};
const VLvrmlfielddef kCone[] = {FE(PARTS, BITMASK, kConeParts, 3), FD(BOTTOMRADIUS, SFFLOAT, 1),
                                FD(HEIGHT, SFFLOAT, 2)};
const VLvrmlfielddef kCoordinate3[] = {F(POINT, MFVEC3F)};
const VLvrmlfielddef kCube[] = {FD(WIDTH, SFFLOAT, 2), FD(HEIGHT, SFFLOAT, 2),
                                FD(DEPTH, SFFLOAT, 2)};
const VLvrmlfielddef kCylinder[] = {FE(PARTS, BITMASK, kCylinderParts, 7),
                                    FD(RADIUS, SFFLOAT, 1), FD(HEIGHT, SFFLOAT, 2)};
// FI stores ON's default as the integer 1, in idef rather than in the float defaults.
const VLvrmlfielddef kDirectional[] = {FI(ON, SFBOOL, 1), FD(INTENSITY, SFFLOAT, 1),
                                       FD(COLOR, SFCOLOR, 1, 1, 1),
                                       FD(DIRECTION, SFVEC3F, 0, 0, -1)};
const VLvrmlfielddef kFontStyle[] = {FD(SIZE, SFFLOAT, 10), FE(FAMILY, ENUM, kFamily, 0),
                                     FE(STYLE, BITMASK, kStyle, 0)};
// IndexedFaceSet and IndexedLineSet both use this table; kNodes lists it twice.
const VLvrmlfielddef kIndexed[] = {F(COORDINDEX, MFLONG), F(MATERIALINDEX, MFLONG),
                                   F(NORMALINDEX, MFLONG), F(TEXTURECOORDINDEX, MFLONG)};
const VLvrmlfielddef kInfo[] = {F(STRING, SFSTRING)};
const VLvrmlfielddef kLevelOfDetail[] = {F(SCREENAREA, MFFLOAT)};
const VLvrmlfielddef kLod[] = {F(RANGE, MFFLOAT), F(CENTER, SFVEC3F)};
const VLvrmlfielddef kMaterial[] = {F(AMBIENTCOLOR, MFVEC3F), F(DIFFUSECOLOR, MFVEC3F),
                                    F(SPECULARCOLOR, MFVEC3F), F(EMISSIVECOLOR, MFVEC3F),
                                    F(SHININESS, MFFLOAT), F(TRANSPARENCY, MFFLOAT)};
// MaterialBinding and NormalBinding both use this single-field table.
const VLvrmlfielddef kBinding[] = {FE(VALUE, BINDING, kBindings, 0)};
const VLvrmlfielddef kMatrixTransform[] = {F(MATRIX, SFMATRIX)};
const VLvrmlfielddef kNormal[] = {F(VECTOR, MFVEC3F)};
// The SFRotation default is the axis (0, 0, 1) with an angle of 0, which is no rotation.
const VLvrmlfielddef kOrthographic[] = {FD(POSITION, SFVEC3F, 0, 0, 1),
                                        FD(ORIENTATION, SFROTATION, 0, 0, 1, 0),
                                        FD(FOCALDISTANCE, SFFLOAT, 5), F(NEARDISTANCE, SFFLOAT),
                                        F(FARDISTANCE, SFFLOAT), FD(HEIGHT, SFFLOAT, 2)};
const VLvrmlfielddef kPerspective[] = {FD(POSITION, SFVEC3F, 0, 0, 1),
                                       FD(ORIENTATION, SFROTATION, 0, 0, 1, 0),
                                       FD(FOCALDISTANCE, SFFLOAT, 5), F(NEARDISTANCE, SFFLOAT),
                                       F(FARDISTANCE, SFFLOAT),
                                       FD(HEIGHTANGLE, SFFLOAT, 0.785398f)};
const VLvrmlfielddef kPointLight[] = {FI(ON, SFBOOL, 1), FD(INTENSITY, SFFLOAT, 1),
                                      FD(COLOR, SFCOLOR, 1, 1, 1),
                                      FD(LOCATION, SFVEC3F, 0, 0, 1)};
const VLvrmlfielddef kPointSet[] = {FI(STARTINDEX, SFLONG, 0), FI(NUMPOINTS, SFLONG, -1)};
const VLvrmlfielddef kRotation[] = {FD(ROTATION, SFROTATION, 0, 0, 1, 0)};
const VLvrmlfielddef kScale[] = {FD(SCALEFACTOR, SFVEC3F, 1, 1, 1)};
// The default 2 is AUTO in kCulling. The Separator builder gives never-cull only for 0 (OFF), so
// both ON and AUTO keep the default culling.
const VLvrmlfielddef kSeparator[] = {FE(RENDERCULLING, ENUM, kCulling, 2)};
const VLvrmlfielddef kShapeHints[] = {FE(VERTEXORDERING, ENUM, kOrdering, 0),
                                      FE(SHAPETYPE, ENUM, kShapeType, 0),
                                      FE(FACETYPE, ENUM, kFaceType, 1),
                                      FD(CREASEANGLE, SFFLOAT, 0.5f)};
const VLvrmlfielddef kSphere[] = {FD(RADIUS, SFFLOAT, 1)};
const VLvrmlfielddef kSpotLight[] = {FI(ON, SFBOOL, 1), FD(INTENSITY, SFFLOAT, 1),
                                     FD(COLOR, SFCOLOR, 1, 1, 1), FD(LOCATION, SFVEC3F, 0, 0, 1),
                                     FD(DIRECTION, SFVEC3F, 0, 0, -1), F(DROPOFFRATE, SFFLOAT),
                                     FD(CUTOFFANGLE, SFFLOAT, 0.785398f)};
const VLvrmlfielddef kSwitch[] = {FI(WHICHCHILD, SFLONG, -1)};
const VLvrmlfielddef kTexture2[] = {F(FILENAME, SFSTRING), F(IMAGE, SFIMAGE),
                                    FE(WRAPS, ENUM, kWrap, 0), FE(WRAPT, ENUM, kWrap, 0)};
const VLvrmlfielddef kTexture2Transform[] = {F(TRANSLATION, SFVEC2F), F(ROTATION, SFFLOAT),
                                             FD(SCALEFACTOR, SFVEC2F, 1, 1), F(CENTER, SFVEC2F)};
const VLvrmlfielddef kTextureCoordinate2[] = {F(POINT, MFVEC2F)};
const VLvrmlfielddef kTransform[] = {F(TRANSLATION, SFVEC3F),
                                     FD(ROTATION, SFROTATION, 0, 0, 1, 0),
                                     FD(SCALEFACTOR, SFVEC3F, 1, 1, 1),
                                     FD(SCALEORIENTATION, SFROTATION, 0, 0, 1, 0),
                                     F(CENTER, SFVEC3F)};
const VLvrmlfielddef kTranslation[] = {F(TRANSLATION, SFVEC3F)};
const VLvrmlfielddef kAnchor[] = {F(NAME, SFSTRING), F(DESCRIPTION, SFSTRING),
                                  FE(MAP, ENUM, kMap, 0)};
const VLvrmlfielddef kInline[] = {F(NAME, SFSTRING), F(BBOXSIZE, SFVEC3F),
                                  F(BBOXCENTER, SFVEC3F)};

// Builds a node entry from a field table, with the count taken from the table's size.
#define N(table, grouping) {table, int(sizeof table / sizeof table[0]), grouping}
// Returned for a node index out of range. With no fields and no children, every get() on it yields
// kAbsent.
const VLvrmlnodedef kNone = {nullptr, 0, false};
// Used for Group and TransformSeparator, which take no fields but do hold children.
const VLvrmlnodedef kNoneGrouping = {nullptr, 0, true};

// Indexed by the VLN_ node codes, so entries must stay in enum order: 37 entries for VLN_COUNT.
// Grouping is true only for LevelOfDetail, LOD, Separator, Switch and WWWAnchor, and for the two
// kNoneGrouping slots.
const VLvrmlnodedef kNodes[VLN_COUNT] = {
    N(kAsciiText, false), N(kCone, false), N(kCoordinate3, false), N(kCube, false),
    N(kCylinder, false), N(kDirectional, false), N(kFontStyle, false), kNoneGrouping,
    N(kIndexed, false), N(kIndexed, false), N(kInfo, false), N(kLevelOfDetail, true),
    N(kLod, true), N(kMaterial, false), N(kBinding, false), N(kMatrixTransform, false),
    N(kNormal, false), N(kBinding, false), N(kOrthographic, false), N(kPerspective, false),
    N(kPointLight, false), N(kPointSet, false), N(kRotation, false), N(kScale, false),
    N(kSeparator, true), N(kShapeHints, false), N(kSphere, false), N(kSpotLight, false),
    N(kSwitch, true), N(kTexture2, false), N(kTexture2Transform, false),
    N(kTextureCoordinate2, false), N(kTransform, false), kNoneGrouping,
    N(kTranslation, false), N(kAnchor, true), N(kInline, false)};

// Has static storage, so f is zero-filled. A field the node does not list therefore reads as not
// present, with f, i and count all 0.
const VLvrmlvalue kAbsent{};

}  // namespace

// A negative index or one at VLN_COUNT or above falls back to kNone rather than reading past
// kNodes.
const VLvrmlnodedef &_VLvrml_nodedef(int node) {
  return node >= 0 && node < VLN_COUNT ? kNodes[node] : kNone;
}

// Finds the field by a linear scan of the node's table and returns the slot at the same position.
// For example, get(VLF_HEIGHT) on a Cone matches entry 2 and returns v[2]. A record with no def,
// or a field the node does not list, gets kAbsent.
const VLvrmlvalue &VLvrmlrecord::get(int field) const {
  for (int i = 0; def && i < def->count; ++i)
    if (def->fields[i].field == field) return v[i];
  return kAbsent;
}
