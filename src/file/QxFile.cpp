/*
 * Answers the engine's file calls with a constant 0 and ignores the arguments, so no state is
 * shared and the calls may come in any order.
 */
#include "file/QxFile.h"

int32_t QxFileOpen(const char*, int32_t, int32_t, int32_t, int32_t) { return 0; }
int32_t QxFileClose(int32_t) { return 0; }
// The 0 is a byte count here, and pBuffer keeps whatever the caller had in it.
int64_t QxFileRead(int32_t, void*, int64_t) { return 0; }
int64_t QxFileWrite(int32_t, const void*, int64_t) { return 0; }
int64_t QxFileSeek(int32_t, int64_t, int32_t) { return 0; }
int64_t QxFileGetSize(int32_t) { return 0; }
int32_t QxFileDelete(const char*) { return 0; }
int32_t QxFileRename(const char*, const char*, int32_t) { return 0; }
int32_t QxFileCopy(const char*, const char*, int32_t) { return 0; }
int32_t QxFileCreateDirectory(const char*) { return 0; }
int32_t QxFileRemoveDirectory(const char*) { return 0; }
int32_t QxFileFindFirst(const char*, void*) { return 0; }
int32_t QxFileFindNext(int32_t, void*) { return 0; }
int32_t QxFileFindClose(int32_t) { return 0; }
int32_t QxFileGetInformation(const char*, void*) { return 0; }
int32_t QxFileSetReadUnit(int32_t, uint64_t) { return 0; }
int64_t QxFileQueryDevice() { return 0; }
int32_t QxFileShutdown() { return 0; }
