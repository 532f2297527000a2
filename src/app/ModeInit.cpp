#include "app/ModeInit.h"

// The Init worker comes with the data packages it loads; with no worker record there is
// nothing to wait for.
bool IsInitWorkerDone() { return true; }
