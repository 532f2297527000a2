// Input: movie messages, each: a movie byte (which playing movie sends it; 0xFF a handle no
// movie has), a message id of three bytes (modulo 100000), an argument count byte (modulo 11,
// the dispatcher keeps at most 10) and the arguments: a kind byte (0 integer, 1 number, 2
// string) followed by four bytes, or for strings a length byte and up to 63 bytes. Every
// message goes to every controller of a set-up UI manager (with the loading and aircraft-select
// controllers); the manager steps between messages.
// Each answer text must end inside its buffer, and once the UI is torn down no UI heap block
// may be left.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ui/UIManager.h"
#include "ui/UIMemory.h"

namespace {

struct Reader {
  const uint8_t* p;
  size_t n;
  bool Byte(uint8_t& b) {
    if (!n) return false;
    b = *p++;
    --n;
    return true;
  }
  uint32_t Word(uint32_t uBytes) {
    uint32_t v = 0;
    for (uint32_t i = 0; i < uBytes; ++i) {
      uint8_t b = 0;
      Byte(b);
      v |= uint32_t{b} << (8 * i);
    }
    return v;
  }
};

COrv7UIManager& Ui() {
  static COrv7UIManager* p = new COrv7UIManager();
  return *p;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  COrv7UIMemory::Initialize();
  COrv7UIMemory::Reset();
  COrv7UIManager& ui = Ui();
  ui.Initialize(1);
  // The loading screen and the aircraft-select screen beside the controllers set-up makes.
  ui.GetLoadingCtrl();
  ui.CreateCtrl(4);
  ui.LoadMovie(4200, 0, nullptr, 1);
  ui.LoadMovie(2000, 3, nullptr, 1);
  Reader r{pData, nSize};
  for (int nMessages = 0; r.n > 0 && nMessages < 64; ++nMessages) {
    uint8_t bMovie = 0, bCount = 0;
    r.Byte(bMovie);
    const int32_t nId = static_cast<int32_t>(r.Word(3) % 100000);
    r.Byte(bCount);
    const int32_t nArgs = bCount % 11;
    SUIMovieValue args[10];
    for (int32_t i = 0; i < nArgs; ++i) {
      uint8_t bKind = 0;
      r.Byte(bKind);
      if (bKind % 3 == 2) {
        uint8_t bLength = 0;
        r.Byte(bLength);
        char szText[SUIMovieValue::kTextBytes] = {};
        for (uint32_t k = 0; k < bLength % SUIMovieValue::kTextBytes && k < SUIMovieValue::kTextBytes - 1; ++k) {
          uint8_t c = 0;
          r.Byte(c);
          szText[k] = static_cast<char>(c ? c : '0');
        }
        args[i] = SUIMovieValue::String(szText);
      } else if (bKind % 3 == 1) {
        const uint32_t u = r.Word(4);
        args[i].nKind = SUIMovieValue::kNumber;
        std::memcpy(&args[i].fValue, &u, sizeof(float));
      } else {
        args[i] = SUIMovieValue::Int(static_cast<int32_t>(r.Word(4)));
      }
    }
    // Handles of the playing movies, in slot order.
    std::vector<uint32_t> handles;
    for (uint32_t u = 0; u < 32; ++u)
      if (const COrv7UIMovie* p = ui.GetMovieSlot(u)) handles.push_back(p->uHandle);
    const uint32_t uFrom =
        bMovie == 0xFF || handles.empty() ? 0x7FFFFFF0u : handles[bMovie % handles.size()];
    char szAnswer[40];
    std::memset(szAnswer, 'x', sizeof(szAnswer));
    SUIMovieValue answer;
    answer.pszAnswer = szAnswer;
    answer.uAnswerSize = 32;
    std::memcpy(szAnswer, "kept", 5);
    ui.DispatchMovieMessage(uFrom, nId, &answer, nArgs, args);
    if (std::memchr(szAnswer, 0, 32) == nullptr) std::abort();
    for (size_t k = 32; k < sizeof(szAnswer); ++k)
      if (szAnswer[k] != 'x') std::abort();
    ui.Advance(0.04f);
  }
  ui.Finalize();
  if (!COrv7UIMemory::IsEmpty()) std::abort();
  return 0;
}
