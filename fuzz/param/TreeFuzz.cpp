// Packed trees read in place: the primitives, a bounded walk over every node,
// and both stores' packed child counts.
#include <cstdint>
#include <vector>

#include "file/param/Orv6Txtio.h"
#include "file/param/ParamTree.h"
#include "file/param/Txtio.h"

namespace {
// Volatile, so the byte loads stored here cannot be optimised away.
volatile uint8_t g_sink;

// Depth-first recursion: Leave runs only after an Enter that returned true, keeping the two paired
// at each level.
void Walk(const ORV::ParamTreeImage& img, ORV::ParamTreeWalk& walk, const uint8_t* pNode) {
  if (!walk.Enter(pNode)) return;
  if (const uint8_t* v = img.NodeValue(pNode, 1)) g_sink = *v;
  const uint8_t* t = img.NodeChildren(pNode);
  // bFailed is tested again before each sibling, so a failure deep in the tree ends the loops of
  // the callers too.
  for (int32_t i = 0, n = img.ChildCount(t); i < n && !walk.bFailed; ++i) {
    if (const uint8_t* c = img.ChildNode(t, i)) Walk(img, walk, c);
  }
  walk.Leave();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  if (nSize > 1 << 16) return 0;
  std::vector<uint8_t> img(pData, pData + nSize);
  ORV::ParamTreeImage tree;
  tree.Attach(img.data(), static_cast<uint32_t>(img.size()));
  ORV::ParamTreeWalk walk;
  if (tree.Root()) Walk(tree, walk, tree.Root());
  ORV::COrv6Txtio classic;
  ORV::Txtio pool;
  classic.getBinLoadSize(img.data(), static_cast<uint32_t>(img.size()), 0);
  // The last argument stays below the size of a non-empty input: 17 bytes give 16, 16 bytes give
  // 0.
  pool.getBinLoadSize(img.data(), static_cast<uint32_t>(img.size()), nSize > 16 ? 16 : 0);
  return 0;
}
