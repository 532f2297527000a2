// What the DD control reaches in the running game: the mission's DD list (the mission table's
// per-mission table, its count the phase bound), the cinema records' phases (their restore
// words), the game resource loader's DD loads, the post-cinema delay, the DD music and the
// demo controller's skip flag.
#pragma once

namespace ORV {

class COrv7ObjDdServices {
public:
  // Installs (or with false removes) the DD services and the DD source.
  static void Install(bool bOn);
};

}  // namespace ORV
