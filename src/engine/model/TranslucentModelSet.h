// The translucent-model set that the Init worker creates once. No model is drawn yet; the
// set only keeps its capacity.
#pragma once
#include <cstdint>

void CreateTranslucentModelSet(int32_t nEntries);
// The capacity of the set, 0 before it was created.
int32_t GetTranslucentModelSetCapacity();
