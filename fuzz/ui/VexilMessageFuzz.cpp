// Input: a selector byte, then a variable string up to the first 0 byte, then SendMsg arguments:
// per argument a kind byte (0 undefined, 1 Boolean, 2 integer, 3 number, 4 string) and its
// payload (4 bytes, or a string up to a 0 byte). The string is split and applied to a playing
// test movie's root; the arguments are converted as each kind and handed to the native the
// selector picks, whose answer must be of its kind.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ui/UIMemory.h"
#include "ui/VexilAlloc.h"
#include "ui/VexilData.h"
#include "ui/VexilListener.h"
#include "ui/VexilMessage.h"
#include "ui/VexilMovie.h"
#include "ui/VexilMovieMovie.h"
#include "vexil/HostAccess.h"
#include "vexil/NativeFrame.h"
#include "vexil/Object.h"
#include "vexil/System.h"
#include "vexil/builtin/InterpreterContext.h"

namespace {

// Answers every message with a long text and the integer of its first parameter.
class Echo : public COrv7VexilListener {
public:
  // Every message gets a reply, so the selected native always has an answer to convert; any answer
  // kind other than buffer or integer is left untouched.
  void OnMovieMessage(COrv7VexilMovie*, int32_t, COrv7VexilListenerValue* pAnswer, int32_t nGroups,
                      COrv7VexilListenerValue* pArgs) override {
    if (nGroups < 1 || nGroups > 2) std::abort();
    std::string text;
    // Reads all kMaxParameters entries whatever nGroups says, so entries the sender did not fill
    // must still give a readable string.
    for (int32_t i = 0; i < VexilMessage::kMaxParameters; ++i) text += pArgs[i].GetString();
    // Cuts or pads to exactly 600 characters, so the write below has to cope with a reply longer
    // than a smaller buffer.
    text.resize(600, 'x');
    if (pAnswer->GetKind() == COrv7VexilListenerValue::kBuffer) {
      pAnswer->WriteString(text.c_str());
      if (std::strlen(pAnswer->GetString()) >= size_t(pAnswer->GetCapacity())) std::abort();
    } else if (pAnswer->GetKind() == COrv7VexilListenerValue::kInteger) {
      pAnswer->SetInt(pArgs[0].GetInt());
    }
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  static bool s_bInit = [] {
    COrv7UIMemory::Initialize();
    return true;
  }();
  (void)s_bInit;
  if (uSize < 1) return 0;
  const uint8_t uSelector = pData[0];
  size_t at = 1;
  // Without a 0 byte strnlen stops at the input's end: uEnd equals uSize, at becomes uSize + 1 and
  // the argument loop is skipped.
  const size_t uEnd = at + strnlen(reinterpret_cast<const char*>(pData + at), uSize - at);
  const std::string variables(reinterpret_cast<const char*>(pData + at), uEnd - at);
  at = uEnd + 1;

  std::vector<vexil::ExternalValue> args;
  std::vector<std::string> texts;
  // The string arguments hold c_str() pointers into this vector, and growth would move short
  // strings and leave those pointers dangling. The loop makes at most 14 arguments, so 64 places
  // never reallocate.
  texts.reserve(64);
  while (at < uSize && args.size() < 14) {
    vexil::ExternalValue v;
    const uint8_t k = pData[at++] % 5;
    uint32_t w = 0;
    if (k >= 1 && k <= 3) {
      // Low byte first; bytes missing at the end of the input count as zero, so a lone 01 02 gives
      // 0x0201, or 513.
      for (int i = 0; i < 4 && at < uSize; ++i) w |= uint32_t(pData[at++]) << (8 * i);
    }
    switch (k) {
      case 1: v.nType = vexil::ExternalValue::kBoolean, v.b = (w & 1) != 0; break;
      case 2: v.nType = vexil::ExternalValue::kInteger, v.i = static_cast<int32_t>(w); break;
      case 3: v.nType = vexil::ExternalValue::kNumber, std::memcpy(&v.f, &w, 4); break;
      case 4: {
        const size_t e = at + strnlen(reinterpret_cast<const char*>(pData + at), uSize - at);
        texts.emplace_back(reinterpret_cast<const char*>(pData + at), e - at);
        at = e + 1;
        v.nType = vexil::ExternalValue::kString;
        v.pString = texts.back().c_str();
        break;
      }
      default: break;
    }
    args.push_back(v);
  }
  for (const vexil::ExternalValue& v : args) {
    // Each argument is converted under all three codes whatever its own kind, which also covers
    // mismatches such as a string read as an integer.
    for (char c : {'I', 'F', 'S'}) {
      COrv7VexilListenerValue out;
      VexilMessage::ConvertParameter(c, v, out);
      if (c == 'S' && std::strlen(out.GetString()) > 1u << 20) std::abort();
    }
    VexilMessage::ParseMessageId(v);
  }
  size_t nPieces = 0;
  ForEachMovieVariable(
      variables.c_str(),
      [](void* u, const char* n, const char* v) {
        // The splitter must never hand out an empty name, a name still holding '&', a value still
        // holding '=', or a piece over 2048 characters.
        if (!*n || std::strlen(n) > 2048 || std::strlen(v) > 2048 || std::strchr(v, '=') || std::strchr(n, '&'))
          std::abort();
        ++*static_cast<size_t*>(u);
      },
      &nPieces);

  COrv7UIMemory::Reset();
  // Built and loaded on the first input, then reused. The data points into the package's bytes, so
  // the package is declared first and is destroyed last.
  static vexilfuzz::LoadedPackage s_package(vexilfuzz::MoviePackage());
  static COrv7VexilData s_data;
  static const bool s_bLoaded = s_package.ok && s_data.Load(&s_package.node, -1) == 0;
  if (!s_bLoaded) std::abort();
  {
    COrv7VexilMovieList list(GetUIMemoryBinding());
    Echo echo;
    COrv7VexilListenerList listeners;
    listeners.Add(&echo);
    list.SetMessageHandler(&COrv7VexilListenerList::Handler, &listeners);
    const int32_t nId = list.Create(&s_data, 1, 0, nullptr);
    COrv7VexilMovie* pMovie = list.FindById(nId);
    if (pMovie) {
      pMovie->SetVariables(variables.c_str(), static_cast<int32_t>(variables.size()));
      pMovie->ApplyVariables();
      list.StepAll();
      vexil::Player* pPlayer = pMovie->GetPlayer();
      vexil::InterpreterContext* c = pPlayer->m_pLibrary->m_pInterpreter;
      // The natives run with this player as the current one; the previous one is put back once the
      // answer has been checked.
      vexil::Player* pPrevious = c->MakeCurrent(pPlayer);
      size_t nFunctions = 0;
      const VexilMessage::SFunction* f = VexilMessage::GetFunctions(&nFunctions);
      // The modulo keeps any selector byte in the table: with 5 functions, 7 picks index 2.
      const VexilMessage::SFunction& fn = f[uSelector % nFunctions];
      std::vector<vexil::Value> values(args.size());
      for (size_t i = 0; i < args.size(); ++i) vexil::SetNativeReturn(c, values[i], args[i]);
      vexil::Value self, result;
      vexil::CallNative(c, fn.pfn, self, values.data(), static_cast<int>(values.size()), result);
      // Reads the result back as if it were a list of one argument, which gives its external kind
      // and text.
      const vexil::ExternalValue r = vexil::GetNativeArgument(&result, 1, 1);
      // An answer code other than 'I' or 'S' means the native must return nothing.
      const int32_t nWant = fn.cAnswer == 'I' ? vexil::ExternalValue::kInteger
                            : fn.cAnswer == 'S' ? vexil::ExternalValue::kString
                                                : vexil::ExternalValue::kNone;
      if (r.nType != nWant) std::abort();
      if (r.nType == vexil::ExternalValue::kString && std::strlen(r.pString) >= size_t(VexilMessage::kAnswerSize))
        std::abort();
      c->MakeCurrent(pPrevious);
      // Deliberately tiny: the result may hold at most 7 characters plus its terminator.
      char szResult[8];
      pMovie->CallFunction("ctrl_cmnForceClose", variables.c_str(), szResult, sizeof(szResult));
      if (std::strlen(szResult) >= sizeof(szResult)) std::abort();
    }
    // The listeners are declared after the list and so die before it; the movies are destroyed
    // here while their message handler is still valid.
    list.DestroyAll();
  }
  return 0;
}
