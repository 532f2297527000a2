// Text tables and style files for the UI tests (the demo data's writers).
#pragma once
#include "demodata/UiTextFiles.h"
#include "ui/UiTestPackages.h"

namespace uitest {
using uitext::StyleEntry;
using uitext::StyleFile;
using uitext::TextEntry;
using uitext::TextTable;
}  // namespace uitest
