#pragma once
// The mission's model set from its text form (ModelSet.cpp): one model package a model, each
// with its mesh image, its one-node skeleton, its collision model and its descriptor table.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace demomodels {

using Bytes = std::vector<uint8_t>;

// An axis-aligned box of a model: centre and half extents (metres, the model's own axes).
struct Box {
  float c[3] = {0, 0, 0};
  float h[3] = {0, 0, 0};
};

// An effect attachment of a model: a point of a point group on the model's one bone, naming an
// effect definition by its key.
struct Effect {
  int32_t nGroup = 0;
  uint32_t uKey = 0;
  float afOffset[3] = {0, 0, 0};
  std::string point;  // a named point of the model's mesh in place of the offset ("@NAME")
};

struct Model {
  std::string name;
  uint32_t uListFlags = 0;  // the descriptor table's model-list flags (0x10000 an aircraft)
  Box box;
  std::vector<Effect> effects;
  // From standard formats (paths beside the source): the mesh from a Wavefront OBJ file, the
  // textures its materials name (material name to texture id), and the model's own texture
  // pack from a PNG texture list.
  std::string mesh;
  // The cockpit's mesh (slot 1 of the actor, drawn in the cockpit view) from a second OBJ file;
  // its materials take the same texture lines.
  std::string cockpit;
  std::map<std::string, uint32_t> textureIds;
  std::string textures;
  // Where the description says so, for the messages: the source's "texture" lines by material.
  std::string source;
  std::map<std::string, int> textureLines;
  // The actor's parameter record (its flags word; 0x200: the actor registers no collision shapes),
  // written when a params line gave it.
  bool bParams = false;
  uint32_t uParamFlags = 0;
};

// The mesh image of a box: one group, one submesh (a strip of its six faces, 16-byte positions),
// one material without textures.
Bytes MeshImage(const Model& m);
// The node data of a skeleton with one root node.
Bytes OneNodeSkeleton();
// A "COLF" collision model: one part, an oriented box on node 0.
Bytes CollisionBox(const Box& b);
// The descriptor table of a model package: mesh (kind 1), skeleton (3), collision (9), with
// bTextures then its texture pack (2), with bParams then its actor parameters (14), all slot 0;
// with bCockpit last the cockpit mesh (kind 1, slot 1).
Bytes Descriptors(uint32_t uListFlags, bool bTextures = false, bool bParams = false, bool bCockpit = false);
// The actor parameter record (48 bytes: version 3, the flags word at 16).
Bytes ActorParams(uint32_t uFlags);
// The model set's index (item 0): model i is the model package of sub-package i + 1. With
// aExtra (one item number a model, 0 for none) the rows hold a third word, the model's extra
// package.
Bytes SetIndex(size_t nModels, const std::vector<uint32_t>* pExtra = nullptr);
// The effect attachment block of a model's effects (the first item of its extra package; the
// model-list flags take 0x100 for it): one entry a point, on the skeleton's one node.
Bytes EffectBlock(const std::vector<Effect>& effects);

// Reads the text source; false (with a message on standard error) on a bad line. Its "mesh" and
// "textures" files are named relative to the source's folder.
// A "set_textures" line's list (the set's own texture package) goes to pSetTextures (empty without
// one; ignored when null).
bool ReadModels(const char* pszSource, std::vector<Model>* pOut, std::string* pSetTextures = nullptr);
// Writes the model set as a folder tree under pszOut; 0 on success. A texture line that sets
// nothing (a material the mesh lacks, an id neither the model's own pack nor the set's texture
// package holds) or a texture id two packs
// hold is refused with its file and line. The tree is written under a temporary name and renamed
// when whole: a failure leaves the old tree as it was.
// With pszTexturesOut the set's texture package (a mission's) is written there as a folder tree
// (item 00 its pack, from the "set_textures" list; no item without one); a source naming set
// textures without it is refused.
int WriteModelSet(const char* pszSource, const char* pszOut, const char* pszTexturesOut = nullptr);
// Writes the model set of an aircraft package (its item 0) from a source of one model: 00 its
// texture package (item 00 the pack of its "set_textures" list; without one empty: the model
// carries its own pack), 01 its model package, 02 its extra
// package (the effect attachment block of its effect points, when it has any); 0 on success.
int WriteAircraftModel(const char* pszSource, const char* pszOut);

}  // namespace demomodels
