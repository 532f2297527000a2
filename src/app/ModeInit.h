// The first mode, "Init", and its worker.
#pragma once

// True when there is no Init worker, or once its thread is idle (then it is released).
bool IsInitWorkerDone();
