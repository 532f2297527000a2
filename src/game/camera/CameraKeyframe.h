// The keyframe pair the cameras, paths and recorders interpolate (core/math/Keyframe.h).
#pragma once
#include "core/math/Keyframe.h"
