#include "game/cinema/CinemaObject.h"

int32_t IOrv7CinemaObject::ApplyInstance(uint32_t, uint32_t, uint32_t, uint32_t, void*) { return 0; }
