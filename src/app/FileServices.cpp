#include "app/FileServices.h"

// Content packs are not built yet: no mount is ever pending.
bool COrv7FileDplSetup::HasPendingRequest() const { return false; }

COrv7FileDplSetup& GetFileDplSetup() {
  static COrv7FileDplSetup s_setup;
  return s_setup;
}
