/*
 * Keeps one region index for the program, 0 until SysUtilInitRegion runs.
 */
#include "app/SysUtil.h"

namespace {
int32_t g_nRegion = 0;
}

void SysUtilInitRegion() { g_nRegion = 5; }
int32_t SysUtilGetRegion() { return g_nRegion; }
