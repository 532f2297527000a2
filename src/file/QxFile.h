// The engine's own file interface. On this platform every function is empty
// and returns 0: opens succeed with handle 0, sizes and counts are 0, nothing
// is read or written.
#pragma once
#include <cstdint>

int32_t QxFileOpen(const char* pszPath, int32_t nAccess, int32_t nCreation, int32_t nPriorityClass, int32_t nFlags);
int32_t QxFileClose(int32_t hFile);
int64_t QxFileRead(int32_t hFile, void* pBuffer, int64_t nSize);
int64_t QxFileWrite(int32_t hFile, const void* pBuffer, int64_t nSize);
int64_t QxFileSeek(int32_t hFile, int64_t nOffset, int32_t nOrigin);
int64_t QxFileGetSize(int32_t hFile);
int32_t QxFileDelete(const char* pszPath);
int32_t QxFileRename(const char* pszPath, const char* pszNewPath, int32_t nFlags);
int32_t QxFileCopy(const char* pszPath, const char* pszNewPath, int32_t nFlags);
int32_t QxFileCreateDirectory(const char* pszPath);
int32_t QxFileRemoveDirectory(const char* pszPath);
int32_t QxFileFindFirst(const char* pszPattern, void* pRecord);
int32_t QxFileFindNext(int32_t hFind, void* pRecord);
int32_t QxFileFindClose(int32_t hFind);
int32_t QxFileGetInformation(const char* pszPath, void* pRecord);
int32_t QxFileSetReadUnit(int32_t hFile, uint64_t uSize);
int64_t QxFileQueryDevice();
// Called once at process shutdown, after the engine has stopped.
int32_t QxFileShutdown();
