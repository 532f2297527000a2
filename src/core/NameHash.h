// 32-bit name hash: CRC-32 with polynomial 0x04C11DB7, most significant bit first, initial value
// all ones and a final complement (the BZIP2 parameters). 0 doubles as "no name".
#pragma once
#include <cstdint>

using NameHash = uint32_t;

// Hash of a NUL-terminated name; null gives 0.
NameHash CalcCrc32(const char* pszName);
// Hash of at most nMaxLength bytes of the name, stopping earlier at a NUL; null gives 0.
NameHash CalcCrc32N(const char* pszName, uint32_t nMaxLength);
// Checksum over exactly nLength bytes, NULs included; null or a length of 0 gives 0.
NameHash CalcCrc32Buffer(const void* pData, uint32_t nLength);
