// The weapon model table as the game resource releaser resets it: the current manager's weapon
// resource drops its extra models and restores the defaults.
#pragma once

namespace ORV {

class COrv7ArmsModelTable {
public:
  static void Reset();
};

}  // namespace ORV
