// What the UI movie targets share: the UI tests' send-message movie built once, package trees
// loaded into a package node and the "VXR " package of that movie.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "common/FuzzDpl.h"
#include "file/dpl/DplPackage.h"
#include "file/dpl/DplWriter.h"
#include "ui/VexilTestMovie.h"
#include "vxbmovie/VxbWriter.h"

namespace vexilfuzz {

inline const std::vector<uint8_t>& MovieBytes() {
  static const std::vector<uint8_t> s = [] {
    std::vector<uint8_t> out;
    vxbmovie::BuildMovie(uitest::kSendMsgMovie, out, nullptr);
    return out;
  }();
  return s;
}

using fuzzcommon::LoadedPackage;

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
