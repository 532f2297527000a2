// Shader packs as the Init mode calls them. No shader is compiled yet: packs are counted, the
// apply table holds their count.
#pragma once
#include <cstdint>

// Creates the shaders of a pack; a negative value on failure (null pack).
int32_t QxShaderCreateFromPack(const void* pPack, uint32_t uFirstId, uint32_t uFlags, uint32_t uGroup);
// Registers a created pack's shaders in the shader-apply table.
void QxShaderRegisterPack(const void* pPack);
// Sorts the shader-apply table once after loading.
void QxShaderSortApplyTable();
int32_t QxShaderGetRegisteredCount();
