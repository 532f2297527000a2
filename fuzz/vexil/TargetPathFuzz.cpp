// Arbitrary bytes as a target path, resolved from every clip of a small tree whose names hold
// dots, slashes and "..": a root with clips "a", "a.b", "b" and "..", "a" holding "b" and "c/d".
// The answer is null or a clip of the tree.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "vexil/FieldMovie.h"
#include "vexil/Memory.h"
#include "vexil/Sprite.h"
#include "vexil/System.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  static const std::vector<uint8_t> kMovie = vexil_fuzz::FieldMovie();
  vexil::MemoryFunctions functions;
  vexil::DefaultMemoryFunctions(&functions);
  vexil::System* s = vexil::CreateSystemWithFunctions(functions);
  if (!s) return 0;
  vexil::Movie* m = s->LoadMovie("f", kMovie.data(), kMovie.size(), 0);
  vexil::Player* p = m ? s->CreatePlayer(m, 0) : nullptr;
  if (!p) std::abort();
  vexil::Sprite* root = p->GetRootObject();
  std::vector<vexil::DisplayObject*> tree{root};
  int32_t nDepth = 0;
  for (const char* pName : {"a", "a.b", "b", ".."})
    tree.push_back(root->CreateEmptyMovieClip(s->InternName(pName), nDepth++));
  auto* a = static_cast<vexil::Sprite*>(tree[1]);
  tree.push_back(a->CreateEmptyMovieClip(s->InternName("b"), 0));
  tree.push_back(a->CreateEmptyMovieClip(s->InternName("c/d"), 1));
  tree.push_back(vexil::CreateCharacter(p, p->GetMovieData(), root, 2, -1, 10));
  if (tree.back()) root->Children().InsertAtDepth(tree.back(), 10);
  for (vexil::DisplayObject* from : tree) {
    if (!from) std::abort();
    vexil::DisplayObject* d = vexil::ResolvePath(from, reinterpret_cast<const char*>(pData), nSize);
    bool bKnown = d == nullptr;
    for (vexil::DisplayObject* o : tree) bKnown = bKnown || o == d;
    if (!bKnown) std::abort();
  }
  s->DestroyPlayer(p);
  s->UnloadMovie("f");
  vexil::DestroySystem(s);
  return 0;
}
