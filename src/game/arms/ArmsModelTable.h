// The weapon model table as the game resource releaser resets it. No extra weapon model package
// is loaded yet, so a reset has nothing to release.
#pragma once

namespace ORV {

class COrv7ArmsModelTable {
public:
  // Releases the extra weapon model packages and restores the defaults.
  static void Reset() {}
};

}  // namespace ORV
