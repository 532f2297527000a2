// Writes "VXB" UI movies from a text form, one directive per line ('#' starts a comment):
//
//   header [be] [version=W] [flags=F] [area=N] [magic=TEXT]
//       the 64-byte header; "be" writes the whole movie big-endian; area defaults to the size of
//       the chunks that follow
//   chunk <TagName|number> [len=L]
//       starts a chunk; its length word defaults to the payload's size in words (the payload is
//       padded with zeros to a whole word at the end)
//   u32 / i32 / u16 / i16 / u8 / f32 <values...>   fields (numbers decimal or 0x hex)
//   str "text"          a string-table entry: length word, bytes, zero, zeros to a word
//   block <hex bytes>   an action-table entry: length word, bytes, zeros to a word
//   bytes <hex bytes>   raw bytes
//   pad                 zeros to the next whole word
//   truncate N          cuts the finished file to N bytes
//   action ... end      an action-table entry assembled from one statement a line: push with
//                       "text" (its index among the str entries so far), integers, true, false,
//                       null, undefined; label NAME, jump NAME, if NAME; goto FRAME;
//                       function NAME PARAM... ... end; and the plain ops getvar, setvar,
//                       getmember, setmember, callmethod, callfunc, pop, dup, return, stop, play,
//                       nextframe, prevframe, add, sub, mul, modulo, increment, decrement, less,
//                       greater, equals, not, trace. The entry ends with a zero byte.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace vxbmovie {

// False with a message naming the line on a syntax error.
bool BuildMovie(const std::string& text, std::vector<uint8_t>& out, std::string* pError = nullptr);

}  // namespace vxbmovie
