// The region index lives with the system utilities.
#pragma once
#include "core/math/SysUtil.h"
