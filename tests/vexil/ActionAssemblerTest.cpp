// The movie writer's action assembler: statements between "action" and "end" give the bytes of
// an action-table entry.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vxbmovie/VxbWriter.h"

namespace {

const char* kStrings = R"(header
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
)";

// The action-table entry of a movie: the bytes after the entry's length word.
std::vector<uint8_t> Entry(const std::string& body, std::string* pError = nullptr) {
  std::vector<uint8_t> out;
  std::string error;
  if (!vxbmovie::BuildMovie(std::string(kStrings) + body, out, &error)) {
    if (pError) *pError = error;
    return {};
  }
  // Header 64, string chunk, action chunk header 8, count 4, entry length 4.
  size_t at = 64;
  at += 8 + 4 * (out[at + 4] | out[at + 5] << 8);
  at += 8 + 4;
  const uint32_t n = out[at] | out[at + 1] << 8;
  return std::vector<uint8_t>(out.begin() + long(at) + 4, out.begin() + long(at + 4 + n));
}

std::vector<uint8_t> Hex(const std::string& text) {
  std::vector<uint8_t> v;
  for (size_t i = 0; i + 1 < text.size(); i += 3) v.push_back(uint8_t(std::stoul(text.substr(i, 2), nullptr, 16)));
  return v;
}

TEST(ActionAssembler, GivesTheBytesOfTheHandWrittenBlock) {
  // r = Vexil.SendMsgII("M02600", 7); function ctrl_cmnForceClose(a) { Vexil.SendMsgVI("M00077", a); return 5; }
  const std::vector<uint8_t> code = Entry(R"(action
  push "r" 7 "M02600" 2 "Vexil"
  getvar
  push "SendMsgII"
  callmethod
  setvar
  function ctrl_cmnForceClose a
    push "a"
    getvar
    push "M00077" 2 "Vexil"
    getvar
    push "SendMsgVI"
    callmethod
    pop
    push 5
    return
  end
end
)");
  // The same program with one push per value.
  const std::vector<uint8_t> expected = Hex(
      "96 13 00 00 04 00 07 07 00 00 00 00 03 00 07 02 00 00 00 00 01 00 1c 96 03 00 00 02 00 52 1d "
      "9b 08 00 05 00 01 00 06 00 27 00 96 03 00 00 06 00 1c 96 0b 00 00 07 00 07 02 00 00 00 00 01 00 1c "
      "96 03 00 00 08 00 52 17 96 05 00 07 05 00 00 00 3e 00 ");
  EXPECT_EQ(code, expected);
}

TEST(ActionAssembler, JumpsCountFromTheEndOfTheirInstruction) {
  const std::vector<uint8_t> code = Entry(R"(action
  label top
  push 1
  if done
  jump top
  label done
  stop
  goto 3
end
)");
  // top: push(8) if(5) jump(5) done: stop; the if skips the jump (+5), the jump goes back 18.
  EXPECT_EQ(code, Hex("96 05 00 07 01 00 00 00 9d 02 00 05 00 99 02 00 ee ff 07 81 02 00 03 00 00 "));
}

TEST(ActionAssembler, RefusesWhatItCannotResolve) {
  const struct {
    const char* pszBody;
    const char* pszError;
  } kCases[] = {
      {"action\n  push \"nowhere\"\nend\n", "no string \"nowhere\""},
      {"action\n  jump away\nend\n", "no label away"},
      {"action\n  frobnicate\nend\n", "unknown action op frobnicate"},
      {"action\n  push 1\n", "action without its end"},
      {"action\n  label a\n  label a\nend\n", "label needs a new name"},
  };
  for (const auto& c : kCases) {
    std::string error;
    EXPECT_TRUE(Entry(c.pszBody, &error).empty()) << c.pszBody;
    EXPECT_NE(error.find(c.pszError), std::string::npos) << error;
  }
}

}  // namespace
