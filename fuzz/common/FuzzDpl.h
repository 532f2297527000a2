// Builders of the items of a resource package for targets that make one from the input, and
// the package loaded into a node of its own.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

#include "file/dpl/DplPackage.h"
#include "file/dpl/DplWriter.h"
#include "file/resource/ResourceDpl.h"

namespace fuzzcommon {

inline ORV::DplBuildItem Item(std::vector<uint8_t> bytes) {
  ORV::DplBuildItem i;
  i.data = std::move(bytes);
  return i;
}

inline ORV::DplBuildItem Package(std::vector<ORV::DplBuildItem> children) {
  ORV::DplBuildItem i;
  i.bPackage = true;
  i.children = std::move(children);
  return i;
}

// A package tree built and loaded into a node over aligned blocks of its own; ok when the node
// took the whole stream. The built package and the blocks outlive the node.
struct LoadedPackage {
  explicit LoadedPackage(const ORV::DplBuildItem& root) {
    ORV::BuildDplPackage(root, built);
    for (const DplBlockRecord& rec : built.blocks) {
      DplBlockDescriptor d{};
      d.SetFromRecord(rec);
      const size_t a = rec.uAlignment < 16 ? 16 : rec.uAlignment;
      blocks.mem.push_back(std::aligned_alloc(a, (rec.uSize + a - 1) / a * a + a));
      d.SetBase(blocks.mem.back());
      blocks.desc.push_back(d);
    }
    ok = node.Begin(&built.header, blocks.desc.data()) == 0 &&
         node.Feed(built.stream.data(), static_cast<uint32_t>(built.stream.size())) == 0;
  }
  LoadedPackage(const LoadedPackage&) = delete;
  LoadedPackage& operator=(const LoadedPackage&) = delete;

  struct Blocks {
    std::vector<DplBlockDescriptor> desc;
    std::vector<void*> mem;
    ~Blocks() {
      for (void* p : mem) std::free(p);
    }
  };
  ORV::DplBuiltPackage built;
  Blocks blocks;
  CDplPackage node{};
  bool ok = false;
};

// A package tree built and fed into a resource of its own; ok when the resource took the whole
// stream. The built package outlives the resource.
struct LoadedResource {
  explicit LoadedResource(const ORV::DplBuildItem& root) {
    ORV::BuildDplPackage(root, built);
    ok = resource.SetupMemory(&built.header, built.blocks.data()) &&
         resource.GetPackage()->Feed(built.stream.data(), static_cast<uint32_t>(built.stream.size())) == 0;
  }
  LoadedResource(const LoadedResource&) = delete;
  LoadedResource& operator=(const LoadedResource&) = delete;

  ORV::DplBuiltPackage built;
  ORV::COrv7ResourceDpl resource;
  bool ok = false;
};

}  // namespace fuzzcommon
