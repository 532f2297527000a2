#include "ui/VexilAlloc.h"

#include <cstdlib>

void* COrv7VexilAlloc::Allocate(size_t nSize) { return std::malloc(nSize == 0 ? 1 : nSize); }

void COrv7VexilAlloc::Free(void* pBlock) { std::free(pBlock); }
