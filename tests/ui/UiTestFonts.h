// Font files for the UI tests: sub-fonts of glyphs with metrics, kerning and break classes
// (the demo data's font writer).
#pragma once
#include "demodata/UiTextFiles.h"
#include "ui/UiTestPackages.h"

namespace uitest {
using uitext::FontFile;
using uitext::Glyph;
using uitext::SubFont;
}  // namespace uitest
