#include "core/FrameParity.h"

int32_t g_nFrameParity = 0;
