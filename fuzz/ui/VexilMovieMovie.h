// The movie both UI movie targets play: one frame whose action sends Vexil.SendMsgII and defines
// ctrl_cmnForceClose, which sends Vexil.SendMsgVI.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "file/dpl/DplPackage.h"
#include "file/dpl/DplWriter.h"
#include "vxbmovie/VxbWriter.h"

namespace vexilfuzz {

inline const char* kMovieText = R"(header
chunk StringTable
  u32 9
  str ""
  str "Vexil"
  str "SendMsgII"
  str "M02600"
  str "r"
  str "ctrl_cmnForceClose"
  str "a"
  str "M00077"
  str "SendMsgVI"
chunk ActionTable
  u32 1
  block 96 03 00 00 04 00 96 05 00 07 07 00 00 00 96 03 00 00 03 00 96 05 00 07 02 00 00 00 96 03 00 00 01 00 1c 96 03 00 00 02 00 52 1d 9b 08 00 05 00 01 00 06 00 2d 00 96 03 00 00 06 00 1c 96 03 00 00 07 00 96 05 00 07 02 00 00 00 96 03 00 00 01 00 1c 96 03 00 00 08 00 52 17 96 05 00 07 05 00 00 00 3e 00
chunk ContentBegin
  u32 0
chunk MovieProperties
  u32 0 0 0
  u32 1
  u32 0
  u32 1
  u16 0 0
  f32 30 0 0 640 480
chunk DefinitionCounts
  u32 0 0 1 0 0 0 0 0
chunk DefineSprite
  u32 1 0 0 0 1 0
  u16 0 0
chunk ShowFrame
  u32 0 1
chunk DoAction
  u32 0
  u8 0
chunk End
)";

inline const std::vector<uint8_t>& MovieBytes() {
  static const std::vector<uint8_t> s = [] {
    std::vector<uint8_t> out;
    vxbmovie::BuildMovie(kMovieText, out, nullptr);
    return out;
  }();
  return s;
}

// A package tree loaded into a package node; ok when the node took the whole stream.
struct LoadedPackage {
  std::vector<DplBlockDescriptor> desc;
  std::vector<void*> mem;
  CDplPackage node{};
  bool ok = false;
  explicit LoadedPackage(const ORV::DplBuildItem& root) {
    ORV::DplBuiltPackage built;
    ORV::BuildDplPackage(root, built);
    for (const DplBlockRecord& rec : built.blocks) {
      DplBlockDescriptor d{};
      d.SetFromRecord(rec);
      const size_t a = rec.uAlignment < 16 ? 16 : rec.uAlignment;
      mem.push_back(std::aligned_alloc(a, (rec.uSize + a - 1) / a * a + a));
      d.SetBase(mem.back());
      desc.push_back(d);
    }
    ok = node.Begin(&built.header, desc.data()) == 0 &&
         node.Feed(built.stream.data(), static_cast<uint32_t>(built.stream.size())) == 0;
  }
  ~LoadedPackage() {
    for (void* p : mem) std::free(p);
  }
};

inline ORV::DplBuildItem DataItem(std::vector<uint8_t> b) {
  ORV::DplBuildItem i;
  i.data = std::move(b);
  return i;
}

// The package of a movie data item: the "VXR " header naming item 1, the test movie.
inline ORV::DplBuildItem MoviePackage() {
  std::vector<uint8_t> header{'V', 'X', 'R', ' '};
  header.resize(24, 0);
  header[16] = 1;
  header[20] = header[21] = header[22] = header[23] = 0xFF;
  ORV::DplBuildItem root;
  root.bPackage = true;
  root.children.push_back(DataItem(header));
  root.children.push_back(DataItem(MovieBytes()));
  return root;
}

}  // namespace vexilfuzz
