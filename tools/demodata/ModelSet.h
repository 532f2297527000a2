#pragma once
// The mission's model set from its text form (ModelSet.cpp): one model package a model, each
// with its mesh image, its one-node skeleton, its collision model and its descriptor table.
#include <cstdint>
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
};

struct Model {
  std::string name;
  uint32_t uListFlags = 0;  // the descriptor table's model-list flags (0x10000 an aircraft)
  Box box;
  std::vector<Effect> effects;
};

// The mesh image of a box: one group, one submesh (a strip of its six faces, 16-byte positions),
// one material without textures.
Bytes MeshImage(const Model& m);
// The node data of a skeleton with one root node.
Bytes OneNodeSkeleton();
// A "COLF" collision model: one part, an oriented box on node 0.
Bytes CollisionBox(const Box& b);
// The descriptor table of a model package: mesh (kind 1), skeleton (3), collision (9), slot 0.
Bytes Descriptors(uint32_t uListFlags);
// The model set's index (item 0): model i is the model package of sub-package i + 1. With
// aExtra (one item number a model, 0 for none) the rows hold a third word, the model's extra
// package.
Bytes SetIndex(size_t nModels, const std::vector<uint32_t>* pExtra = nullptr);
// The effect attachment block of a model's effects (the first item of its extra package; the
// model-list flags take 0x100 for it): one entry a point, on the skeleton's one node.
Bytes EffectBlock(const std::vector<Effect>& effects);

// Reads the text source; false (with a message on standard error) on a bad line.
bool ReadModels(const char* pszSource, std::vector<Model>* pOut);
// Writes the model set as a folder tree under pszOut; 0 on success.
int WriteModelSet(const char* pszSource, const char* pszOut);

}  // namespace demomodels
