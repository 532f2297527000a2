/*
 * Gives the file library its tables of engine calls for graphics memory and texture packs.
 */
#include "app/FileHooks.h"

#include "engine/frontend/QxMemory.h"
#include "engine/frontend/QxTexture.h"
#include "file/resource/LightAllocator.h"
#include "file/resource/ResourceQxt.h"

void InstallFileHooks() {
  // Static, so the addresses passed below outlive this call.
  static const ORV::VideoMemoryCalls kMemory = {QxMemAlloc, QxMemIsPhysical, QxMemFree};
  static const ORV::ResourceTextureCalls kTextures = {QxTextureCreateFromPack, QxTextureReleaseGroup};
  ORV::SetVideoMemoryCalls(&kMemory);
  ORV::SetResourceTextureCalls(&kTextures);
}
