// The project's stand-in of the middleware kit's file system: streams,
// binders and loaders over plain files below one root folder. Binds and loads
// complete one status poll after they start, as the kit's do some polls later.
#pragma once
#include <cstdint>

namespace CriFs {

struct Stream;
struct Binder;
struct Loader;

enum class LoaderStatus { Stopped, Loading, Complete, Error };
enum class BindStatus { None, Binding, Bound, Error };

constexpr int32_t kErrorNone = 0;
constexpr int32_t kErrorFailed = -1;
constexpr int32_t kErrorInvalidArgument = -2;

// Folder that relative paths are read from ("." until set).
void SetRoot(const char* pszFolder);

// Modes: "r" read, "w" write (created or emptied), "rw" both. Null on failure.
Stream* OpenStream(Binder* pBinder, const char* pszPath, const char* pszMode);
int32_t CloseStream(Stream* pStream);
// The new position, or a negative error.
int64_t SeekStream(Stream* pStream, int64_t nOffset, int32_t nOrigin);
int64_t ReadStream(Stream* pStream, void* pBuffer, int64_t nSize);
int64_t WriteStream(Stream* pStream, const void* pBuffer, int64_t nSize);
int64_t GetStreamSize(Stream* pStream);
int64_t TellStream(Stream* pStream);

Binder* CreateBinder();
void DestroyBinder(Binder* pBinder);
// Binds a file; its status reads Binding until the next poll. Returns a bind id (> 0) or an error.
int32_t BindFile(Binder* pBinder, const char* pszPath);
BindStatus GetBindStatus(Binder* pBinder, int32_t nBindId);
int32_t SetBindPriority(Binder* pBinder, int32_t nBindId, int32_t nPriority);
int32_t Unbind(Binder* pBinder, int32_t nBindId);
// Size of a file through the binder; negative when it is missing.
int64_t GetBoundFileSize(Binder* pBinder, const char* pszPath);

Loader* CreateLoader();
void DestroyLoader(Loader* pLoader);
int32_t SetLoaderPriority(Loader* pLoader, int32_t nPriority);
int32_t SetLoaderReadUnit(Loader* pLoader, uint64_t uSize);
// Reads at most nSize bytes at nOffset (never more than the file holds).
int32_t StartLoad(Loader* pLoader, Binder* pBinder, const char* pszPath, int64_t nOffset, int64_t nSize, void* pBuffer);
LoaderStatus GetLoaderStatus(Loader* pLoader);
int64_t GetLoadedSize(Loader* pLoader);
int32_t StopLoader(Loader* pLoader);

}  // namespace CriFs
