// The movie the UI movie tests and fuzz targets play, as text for the movie writer
// (vxbmovie::BuildMovie): a root sprite of one frame whose action runs
// r = Vexil.SendMsgII("M02600", 7) and defines ctrl_cmnForceClose(a), which sends
// Vexil.SendMsgVI("M00077", a) and answers 5.
#pragma once

namespace uitest {

inline constexpr const char* kSendMsgMovie = R"(header
chunk StringTable
  u32 9
  str ""
  str "Vexil"
  str "SendMsgII"
  str "M02600"
  str "r"
  str "ctrl_cmnForceClose"
  str "a"
  str "M00077"
  str "SendMsgVI"
chunk ActionTable
  u32 1
  block 96 03 00 00 04 00 96 05 00 07 07 00 00 00 96 03 00 00 03 00 96 05 00 07 02 00 00 00 96 03 00 00 01 00 1c 96 03 00 00 02 00 52 1d 9b 08 00 05 00 01 00 06 00 2d 00 96 03 00 00 06 00 1c 96 03 00 00 07 00 96 05 00 07 02 00 00 00 96 03 00 00 01 00 1c 96 03 00 00 08 00 52 17 96 05 00 07 05 00 00 00 3e 00
chunk ContentBegin
  u32 0
chunk MovieProperties
  u32 0 0 0
  u32 1
  u32 0
  u32 1
  u16 0 0
  f32 30 0 0 640 480
chunk DefinitionCounts
  u32 0 0 1 0 0 0 0 0
chunk DefineSprite
  u32 1 0 0 0 1 0
  u16 0 0
chunk ShowFrame
  u32 0 1
chunk DoAction
  u32 0
  u8 0
chunk End
)";

}  // namespace uitest
