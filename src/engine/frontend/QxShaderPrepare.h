// The window thread's side of the shader-apply walk: a draw being built readies its apply
// record's parameters from the registry before its parameter stream captures them.
#pragma once
#include <cstdint>

struct QxShaderApplyRecord;

// The walk of QxShaderApplyConstants over the half the window thread is writing: 1, or 0 for a
// null record.
int32_t QxShaderPrepareApply(QxShaderApplyRecord* pRecord);
