// What the object factory reads of a cut-scene's cinema resource: model and texture resources by
// model set and variant, the single shared set and the texture group of each cut.
#pragma once
#include <cstdint>

class CDplPackage;

namespace ORV {

class IOrv7CinemaResource {
public:
  static constexpr int32_t kModelSets = 6;
  virtual ~IOrv7CinemaResource() = default;
  // Null when the set or variant has none. In single-set mode set 0, variant 0 is the shared set.
  virtual CDplPackage* GetModelResource(int32_t nSet, int32_t nVariant) = 0;
  virtual CDplPackage* GetTextureResource(int32_t nSet, int32_t nVariant) = 0;
  virtual bool IsSingleSet() const = 0;
  // The texture group of a cut (1..6) and variant.
  virtual int32_t GetGroupNumber(int32_t nCut, int32_t nVariant) const = 0;
};

}  // namespace ORV
