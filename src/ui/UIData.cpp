#include "ui/UIData.h"

COrv7UIData* COrv7UIData::Find(int32_t) { return nullptr; }
