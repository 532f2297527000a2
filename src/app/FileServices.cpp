#include "app/FileServices.h"

#include "file/ContentPack.h"

// The main loop's view of the content-pack set-up: a mount or unmount in flight holds back the game resource.
bool COrv7FileDplSetup::HasPendingRequest() const { return ORV::GetFileDplSetup().HasPendingRequest(); }

COrv7FileDplSetup& GetFileDplSetup() {
  static COrv7FileDplSetup s_setup;
  return s_setup;
}
