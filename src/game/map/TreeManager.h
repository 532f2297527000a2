// The map's trees. Tree data is not read yet: a load finds no trees.
#pragma once
#include <cstdint>

class CDplPackage;

class COrv7TreeManager {
public:
  bool Load(const CDplPackage* /*pMapPackage*/, int32_t /*nMapNumber*/) { return false; }
  void Release() {}
  void Generate() {}
  // Fills the map set's tree record from the environment record (uSize bytes).
  void FillTreeRecord(const uint8_t* /*pRecord*/, uint32_t /*uSize*/) {}
};
