// Builders of the items of a resource package for targets that make one from the input.
#pragma once
#include <cstdint>
#include <utility>
#include <vector>

#include "file/dpl/DplWriter.h"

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

}  // namespace fuzzcommon
