// Check hooks of the rigid-body engine.
//
// Every checked arithmetic step hands its result, with a fixed message, to one of these hooks. They
// are a validation seam: in this build they do nothing, never change a value and print nothing, and
// the compiler removes the calls.
#pragma once

namespace physics {

struct Vector3;

inline void checkVector(const char* /*message*/, const Vector3* /*value*/) {}
inline void checkNamed(const char* /*message*/, const void* /*member*/) {}
inline void checkScalar(const char* /*message*/, const float* /*value*/) {}
inline void checkFailure(const char* /*message*/, const void* /*first*/, const void* /*second*/) {}

}  // namespace physics
