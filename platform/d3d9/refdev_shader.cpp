/*
 * Runs Direct3D 9 shader model 3.0 token programs on the CPU, up to kLanes vertices or pixels side
 * by side. ParseShader checks a token stream, decodes it into a ShaderProgram, links its flow
 * control and then tries to translate the main program into steps with resolved operands.
 * RunShader builds a Machine over the program and the caller's ShaderRun and runs the steps when
 * they exist, else the masked interpreter loop; InterpretShader takes the interpreter in either
 * case. The two paths are meant to agree, so arithmetic changed in Alu, Modify or Write has a twin
 * in EachOp, AllStep, MatrixStep, ModifyOne or WriteStep. A run leaves the program unchanged:
 * registers live in the Machine, inputs and results in the ShaderRun.
 */
#include "d3d9/refdev_shader.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace refdev {

namespace {

// Register files.
enum : uint8_t {
  // These are the raw numbers RegType assembles from an operand token, so they are fixed by the
  // token format and cannot be renumbered. A default Src or Dst has type 0 and therefore reads as
  // r0.
  kTemp = 0,
  kInput = 1,
  kConst = 2,
  kAddr = 3,
  kOutput = 6,
  kConstInt = 7,
  kColorOut = 8,
  kDepthOut = 9,
  kSampler = 10,
  kConstBool = 14,
  kLoop = 15,
  kMisc = 17,
  kLabel = 18,
  kPredicate = 19,
};

// Instructions.
enum : uint16_t {
  // The names stand for the low 16 bits of an instruction token and are compared with it directly.
  // Names without a value count up from the one before, so inserting one would shift those after
  // it. The matrix opcodes must also stay adjacent, because they are tested as the range kM4x4 to
  // kM3x2.
  kNop = 0, kMov, kAdd, kSub, kMad, kMul, kRcp, kRsq, kDp3, kDp4, kMin, kMax, kSlt, kSge, kExp, kLog, kLit, kDst,
  kLrp, kFrc, kM4x4, kM4x3, kM3x4, kM3x3, kM3x2, kCall, kCallNz, kLoopOp, kRet, kEndLoop, kLabelOp, kDcl, kPow,
  kCrs, kSgn, kAbs, kNrm, kSinCos, kRep, kEndRep, kIf, kIfc, kElse, kEndIf, kBreak, kBreakc, kMova, kDefb, kDefi,
  kTexKill = 65, kTex = 66, kExpp = 78, kLogp = 79, kDef = 81, kCmp = 88, kDp2Add = 90, kDsx = 91, kDsy = 92,
  kTexLdd = 93, kSetp = 94, kTexLdl = 95, kBreakp = 96,
};

// Operand counts that tell the parser how many tokens to read: first nDst destinations, then nSrc
// sources. A predicate operand is not counted here.
struct OpInfo {
  int8_t nDst = -1;  // -1: not an instruction this interpreter knows
  int8_t nSrc = 0;
};

// An opcode without a case gets the default nDst of -1, which the parser rejects. Each instruction
// must use up exactly the length its token states, so a wrong count here makes valid programs fail
// to parse.
OpInfo Info(uint16_t op) {
  switch (op) {
    case kNop: case kRet: case kEndLoop: case kEndRep: case kElse: case kEndIf: case kBreak: return {0, 0};
    case kMov: case kRcp: case kRsq: case kExp: case kLog: case kLit: case kFrc: case kAbs: case kNrm:
    case kSinCos: case kMova: case kExpp: case kLogp: case kDsx: case kDsy: return {1, 1};
    case kAdd: case kSub: case kMul: case kDp3: case kDp4: case kMin: case kMax: case kSlt: case kSge: case kDst:
    case kM4x4: case kM4x3: case kM3x4: case kM3x3: case kM3x2: case kPow: case kCrs: case kTex: case kSetp:
    case kTexLdl: return {1, 2};
    // sgn carries three source operands in the token stream, but its arithmetic uses the first
    // alone.
    case kMad: case kLrp: case kSgn: case kCmp: case kDp2Add: return {1, 3};
    case kTexLdd: return {1, 4};
    // texkill has its one register in the destination slot, although the instruction reads it.
    case kTexKill: return {1, 0};
    case kCall: case kLabelOp: case kRep: case kIf: case kBreakp: return {0, 1};
    case kCallNz: case kLoopOp: case kIfc: case kBreakc: return {0, 2};
    default: return {};
  }
}

// A decoded source operand. swz[c] is the component that feeds component c, so .wzyx is {3, 2, 1,
// 0}; the modifier is applied after the swizzle. With bRel set, nNum is a base to which a0 or aL
// is added at run time.
struct Src {
  uint8_t nType = 0;
  uint16_t nNum = 0;
  uint8_t swz[4] = {0, 1, 2, 3};
  uint8_t nMod = 0;
  bool bRel = false;
  uint8_t nRelType = 0;  // kAddr or kLoop
  uint8_t nRelComp = 0;
};

// A decoded destination. Bit c of nMask allows the write of component c, so .xz is 5. bRel occurs
// only for o[aL], whose final register is known when it is written.
struct Dst {
  uint8_t nType = 0;
  uint16_t nNum = 0;
  uint8_t nMask = 15;
  bool bSat = false;
  bool bRel = false;
  uint8_t nRelComp = 0;
};

// One decoded instruction. Operand slots it does not use keep their defaults, which look like r0.
// Of the jumps, the interpreter follows only the one that skips a loop: if and else walk through
// both branches under the execution mask, and an end of loop returns through its LoopFrame.
struct Instr {
  uint16_t nOp = 0;
  uint8_t nCtrl = 0;
  uint8_t nSrcs = 0;  // source operands
  bool bPred = false;
  Src pred;
  Dst dst;
  Src src[4];
  uint32_t nJump = 0;  // if/ifc: its else or endif; else: its endif; loop/rep: after its end; end: its start
};

// A program without flow control is also kept as steps decoded once: each a specialised
// function and its operands with their files, registers, swizzles and modifiers resolved.
struct Operand {
  uint8_t nKind = 0;  // kLaneTemp .. kUniformFace below
  uint8_t nMod = 0;
  uint16_t nNum = 0;
  uint8_t swz[4] = {0, 1, 2, 3};
  // Counted in floats from the start of the file, as (register * 4 + component) * kLanes. With 16
  // lanes, r2.y starts at (2 * 4 + 1) * 16 = 144.
  uint16_t off[4] = {};  // a file of lanes: where each component's lanes start in it
  float val[4] = {};     // kUniformFixed: each component's value, modified
};
enum : uint8_t {
  // The first three kinds index Machine::lanes and are recognised by a comparison with kLanePos,
  // so they must stay first and in this order.
  kLaneTemp,      // r#: a value a lane
  kLaneInput,     // v#
  kLanePos,       // vPos
  kUniformFixed,  // the program's own c#, i# or b#: known when translated
  kUniformConst,  // c#: the run's constant
  kUniformFace,   // vFace
};

struct Machine;
// One translated instruction. fn runs it unless nInLine selects a case in the step loop. Steps
// assume every lane live, so they carry no mask or predicate.
struct Step {
  void (*fn)(Machine&, const Step&) = nullptr;
  // Points into ShaderProgram::code, so that vector must not be changed or reallocated once the
  // steps exist.
  const Instr* pIn = nullptr;
  Operand src[3];
  Operand rows[4];     // a matrix's rows (its second operand and the registers after it)
  uint8_t nRows = 0;   // rows inside their file (those past it read 0)
  uint8_t nMask = 15;
  bool bSat = false;
  // A value above 0 is one more than the index into Machine::outs. Depth writes and texkill keep
  // 0, since neither writes a register in those two files.
  uint8_t nOut = 0;    // written in place: 1 r#, 2 o# or oC#; 0 through WriteStep
  // Writing component by component into a register that is also a source would destroy components
  // still to be read, so such a step is built in a temporary first.
  bool bAliased = false;  // a source reads the register written
  uint16_t nOutOff = 0;
  uint8_t nInLine = 0;   // how the step loop runs it in line (kInLine* below); 0: through fn
};
// The steps the step loop runs in line rather than through a call: the common per-component ones.
enum : uint8_t {
  kInLineNone,
  kInLineMovLanes,  // mov of a register's lanes, unmodified, straight into another register
  kInLineMov,
  kInLineAdd,
  kInLineMul,
  kInLineMad,
  kInLineTexLanes,  // a pixel program's plain texld of a register's lanes into a whole other register
};

// A source modifier on one value, as the interpreter applies it to each lane.
inline float ModifyOne(uint8_t nMod, float x) {
  // The scalar twin of Machine::Modify, used for values that are the same in every lane; both must
  // treat each number alike. Number 4 maps 0.75 to 2 * 0.75 - 1 = 0.5, and number 13 is a logical
  // not that turns 0 into 1 and everything else into 0. Numbers without a case leave the value as
  // it is.
  switch (nMod) {
    case 1: return -x;
    case 2: return x - 0.5f;
    case 3: return 0.5f - x;
    case 4: return 2.0f * x - 1.0f;
    case 5: return 1.0f - 2.0f * x;
    case 6: return 1.0f - x;
    case 7: return 2.0f * x;
    case 8: return -2.0f * x;
    case 11: return std::fabs(x);
    case 12: return -std::fabs(x);
    case 13: return x != 0.0f ? 0.0f : 1.0f;
    default: return x;
  }
}

// NaN needs its own test: std::max(x, 0.0f) returns its first argument when the comparison fails,
// so a NaN would pass through both limits. It becomes 0 here.
inline float Saturate(float x) { return x != x ? 0.0f : std::min(std::max(x, 0.0f), 1.0f); }

}  // namespace

// A parsed program, complete once ParseShader returns it. Main code and subroutines lie in one
// code vector, the main program first.
struct ShaderProgram {
  bool bPixel = false;
  std::vector<Instr> code;
  // Index + 1 leaves 0 free to mean no label, and it is also the first instruction after the
  // label, so a call can jump to the stored value directly.
  std::vector<uint32_t> labels;  // label number -> instruction index + 1 (0: none)
  uint32_t nMainEnd = 0;         // the main program ends here (first label or the end)
  // Constants set by the program itself; where defined[n] is 1 they take precedence over the
  // constants the run supplies.
  float defs[256][4] = {};
  uint8_t defined[256] = {};
  // Integer and boolean registers get their values from the program's definitions alone. One that
  // is not defined stays 0 or false, so a loop counting on it is skipped.
  int32_t ints[16][4] = {};
  bool bools[16] = {};
  uint32_t nTemps = 0;  // temporaries r0.. up to the highest one named
  ShaderSignature sig;
  std::vector<Step> steps;  // the main program as steps; empty: it runs in the interpreter
  // RunShader decides by this flag and not by steps being empty, because a main program made of
  // nops alone is translated and has no steps.
  bool bSteps = false;
};

const ShaderSignature& Signature(const ShaderProgram& program) { return program.sig; }

namespace {

// The register type is split in the token: its low three bits are bits 28 to 30 and its high two
// are bits 11 and 12. For type 10, a sampler, bits 28 to 30 hold 2 and bit 11 supplies the 8.
uint8_t RegType(uint32_t t) { return static_cast<uint8_t>(((t >> 28) & 7) | ((t >> 8) & 0x18)); }

// How many registers each file holds for the program kind (0: not readable / writable there).
uint32_t FileSize(uint8_t nType, bool bPixel) {
  // A size of 0 makes each register number fail the range test, which is how a file is closed to
  // one kind of program. Operand parsing, matrix rows and translation all take their bounds from
  // here.
  switch (nType) {
    case kTemp: return 32;
    case kInput: return bPixel ? kPixelInputs : kVertexInputs;
    case kConst: return bPixel ? 224 : 256;
    case kAddr: return bPixel ? 0 : 1;
    case kOutput: return bPixel ? 0 : kVertexOutputs;
    case kConstInt: return 16;
    case kColorOut: return bPixel ? 4 : 0;
    case kDepthOut: return bPixel ? 1 : 0;
    case kSampler: return bPixel ? 16 : 4;
    case kConstBool: return 16;
    case kLoop: return 1;
    case kMisc: return bPixel ? 2 : 0;
    // Matches the 11-bit register number and the length of the label table Link allocates.
    case kLabel: return 2048;
    case kPredicate: return 1;
    default: return 0;
  }
}

// Says which files may be a source at all; whether the program kind has the file is left to
// FileSize, and the parser asks both. Output files are absent, so no instruction can read back
// what it wrote to o# or oC#.
bool Readable(uint8_t t) {
  return t == kTemp || t == kInput || t == kConst || t == kConstInt || t == kConstBool || t == kLoop || t == kMisc ||
         t == kPredicate || t == kSampler || t == kLabel || t == kAddr;
}
bool Writable(uint8_t t) {
  return t == kTemp || t == kAddr || t == kOutput || t == kColorOut || t == kDepthOut || t == kPredicate;
}

// Walks the token stream and fills out. at is the next token to read, and the end passed to the
// operand readers is one past the current instruction, so a short instruction cannot borrow tokens
// from its neighbour. The first failure ends the parse.
struct Parser {
  const uint32_t* p;
  size_t n;
  bool bPixel;
  std::string* pError;
  ShaderProgram* out;
  size_t at = 0;

  bool Fail(const std::string& why) {
    // at is where reading stands, which is often one past the token that caused the failure, since
    // Take advances before the token is examined.
    if (pError) *pError = why + " at token " + std::to_string(at);
    return false;
  }
  bool Take(size_t end, uint32_t* pT) {
    if (at >= end) return false;
    *pT = p[at++];
    return true;
  }
  // Decodes one source and checks it against the file sizes and declarations, so that the
  // execution code can index registers with it directly. It relies on the declaration pass having
  // filled the signature.
  bool ParseSrc(size_t end, Src* s) {
    uint32_t t;
    if (!Take(end, &t)) return Fail("instruction shorter than its operands");
    if (!(t & 0x80000000u)) return Fail("operand token without its marker bit");
    s->nType = RegType(t);
    s->nNum = static_cast<uint16_t>(t & 0x7FF);
    // Two bits a component, lowest first: the swizzle byte 0xE4 unpacks to 0, 1, 2, 3, which is
    // .xyzw.
    for (int i = 0; i < 4; ++i) s->swz[i] = static_cast<uint8_t>((t >> (16 + 2 * i)) & 3);
    s->nMod = static_cast<uint8_t>((t >> 24) & 0xF);
    if (s->nMod > 13) return Fail("unknown source modifier");
    if (!Readable(s->nType) || s->nNum >= FileSize(s->nType, bPixel))
      return Fail("source register " + std::to_string(s->nType) + ":" + std::to_string(s->nNum) + " out of range");
    // Bit 13 marks relative addressing, and the address register then follows in a token of its
    // own. That token must be taken here, or it would be read as the next operand.
    if (t & 0x2000u) {
      uint32_t r;
      if (!Take(end, &r)) return Fail("relative address without its register");
      s->bRel = true;
      s->nRelType = RegType(r);
      s->nRelComp = static_cast<uint8_t>((r >> 16) & 3);
      // The size test shuts a0 out of pixel programs, where its file is empty. Only register 0 of
      // either address file exists, hence the test that the number is 0.
      if ((s->nRelType != kAddr && s->nRelType != kLoop) || FileSize(s->nRelType, bPixel) == 0 || (r & 0x7FF) != 0)
        return Fail("relative address through a register that is not a0 or aL");
      if (s->nType != kConst && s->nType != kInput && s->nType != kOutput) return Fail("relative address of this file");
      if (s->nType == kInput && bPixel && s->nRelType != kLoop) return Fail("relative input not through aL");
    }
    // A relative input is not tested, because which register it names is known only at run time; a
    // number past the file reads 0 then.
    if (s->nType == kInput && !s->bRel && !out->sig.inputDeclared[s->nNum])
      return Fail("input v" + std::to_string(s->nNum) + " not declared");
    if (s->nType == kMisc && !(s->nNum == 0 ? out->sig.bUsesPos : out->sig.bUsesFace))
      return Fail("vPos or vFace not declared");
    if (s->nType == kSampler && !(out->sig.nSamplerMask & (1u << s->nNum)))
      return Fail("sampler s" + std::to_string(s->nNum) + " not declared");
    return true;
  }
  // Decodes one destination. For o[aL] only the base number is checked here, and Write drops the
  // value if the final register lies outside the file.
  bool ParseDst(size_t end, Dst* d) {
    uint32_t t;
    if (!Take(end, &t)) return Fail("instruction shorter than its operands");
    if (!(t & 0x80000000u)) return Fail("operand token without its marker bit");
    d->nType = RegType(t);
    d->nNum = static_cast<uint16_t>(t & 0x7FF);
    d->nMask = static_cast<uint8_t>((t >> 16) & 0xF);
    d->bSat = ((t >> 20) & 1) != 0;
    if (!Writable(d->nType) || d->nNum >= FileSize(d->nType, bPixel))
      return Fail("destination register " + std::to_string(d->nType) + ":" + std::to_string(d->nNum) +
                  " out of range");
    if (t & 0x2000u) {
      uint32_t r;
      if (!Take(end, &r)) return Fail("relative address without its register");
      if (d->nType != kOutput || RegType(r) != kLoop) return Fail("relative destination not o[aL]");
      d->bRel = true;
      d->nRelComp = static_cast<uint8_t>((r >> 16) & 3);
    }
    if (d->nType == kOutput && !d->bRel && !out->sig.outputDeclared[d->nNum])
      return Fail("output o" + std::to_string(d->nNum) + " not declared");
    // Recorded while parsing, so a depth write counts even if it stands in a branch that no lane
    // takes.
    if (d->nType == kDepthOut) out->sig.bWritesDepth = true;
    return true;
  }
  // Handles a declaration: one token of usage, then one naming the register. It fills the
  // signature that ParseSrc and ParseDst consult; declaring a register again replaces its
  // semantic.
  bool ParseDcl(size_t end) {
    uint32_t u, t;
    if (!Take(end, &u) || !Take(end, &t) || at != end) return Fail("declaration of the wrong length");
    const uint8_t nType = RegType(t);
    const uint32_t nNum = t & 0x7FF;
    if (nNum >= FileSize(nType, bPixel)) return Fail("declared register out of range");
    ShaderSignature& sig = out->sig;
    Semantic sem{static_cast<uint8_t>(u & 0x1F), static_cast<uint8_t>((u >> 16) & 0xF)};
    if (nType == kInput) {
      sig.inputs[nNum] = sem;
      sig.inputDeclared[nNum] = true;
    } else if (nType == kOutput) {
      sig.outputs[nNum] = sem;
      sig.outputDeclared[nNum] = true;
    } else if (nType == kSampler) {
      const uint8_t nTex = static_cast<uint8_t>((u >> 27) & 0xF);
      if (nTex < 2 || nTex > 4) return Fail("sampler of an unknown texture type");
      // The mask gathers one bit a sampler, so declaring s0 and s3 gives 9. ParseSrc refuses
      // samplers whose bit is not set.
      sig.nSamplerMask |= 1u << nNum;
      sig.samplerType[nNum] = nTex;
    } else if (nType == kMisc) {
      (nNum == 0 ? sig.bUsesPos : sig.bUsesFace) = true;
    } else {
      return Fail("declaration of a register that takes none");
    }
    return true;
  }
  // Decodes the whole stream in two passes, then derives which temporaries and inputs are used,
  // and finishes with Link. On failure the partly filled program is dropped by ParseShader.
  bool Run() {
    // The version token encodes the program kind as well, so a vertex program passed as a pixel
    // program is refused here.
    const uint32_t dwVersion = bPixel ? 0xFFFF0300u : 0xFFFE0300u;
    if (n < 2 || p[0] != dwVersion) return Fail("not a shader model 3.0 program of its kind");
    at = 1;
    // Declarations first (they may follow other instructions in the stream, so two passes).
    for (int pass = 0; pass < 2; ++pass) {
      at = 1;
      out->code.clear();
      bool bEnd = false;
      while (at < n) {
        const uint32_t t = p[at];
        // The end token is compared as a whole before any length is taken from it. Tokens after it
        // are ignored, and a stream that stops without one is an error.
        if (t == 0x0000FFFFu) {
          bEnd = true;
          break;
        }
        if ((t & 0xFFFFu) == 0xFFFEu) {
          // A comment keeps its length in 15 bits, unlike the 4 bits of an instruction. Skipping
          // it by that length keeps its contents from being decoded as instructions.
          const size_t len = (t >> 16) & 0x7FFF;
          if (t & 0x80000000u || len > n - at - 1) return Fail("comment runs past the stream");
          at += 1 + len;
          continue;
        }
        if (t & 0x80000000u) return Fail("operand token where an instruction belongs");
        const size_t len = (t >> 24) & 0xF;
        // at is below n here, so n - at - 1 cannot wrap below zero. It is the number of tokens
        // left after the instruction token.
        if (len > n - at - 1) return Fail("instruction runs past the stream");
        const size_t end = at + 1 + len;
        const uint16_t op = static_cast<uint16_t>(t & 0xFFFF);
        ++at;
        if (op == kDcl) {
          if (pass == 0 && !ParseDcl(end)) return false;
          at = end;
          continue;
        }
        // The first pass steps over everything but declarations by length alone; operands and
        // definitions are checked in the second.
        if (pass == 0) {
          at = end;
          continue;
        }
        if (op == kDef || op == kDefi || op == kDefb) {
          uint32_t d;
          if (!Take(end, &d)) return Fail("definition without its register");
          const uint32_t nNum = d & 0x7FF;
          const uint8_t nType = RegType(d);
          // A boolean definition carries one value token, the float and integer ones four. The
          // register token is already taken, so what is left up to end must be exactly the values.
          const size_t nValues = op == kDefb ? 1 : 4;
          if (end - at != nValues) return Fail("definition of the wrong length");
          if (op == kDef && nType == kConst && nNum < FileSize(kConst, bPixel)) {
            // The tokens hold the float's bits, so they are copied and not converted.
            std::memcpy(out->defs[nNum], p + at, 16);
            out->defined[nNum] = 1;
          } else if (op == kDefi && nType == kConstInt && nNum < 16) {
            std::memcpy(out->ints[nNum], p + at, 16);
          } else if (op == kDefb && nType == kConstBool && nNum < 16) {
            out->bools[nNum] = p[at] != 0;
          } else {
            return Fail("definition of a register out of range");
          }
          at = end;
          continue;
        }
        const OpInfo info = Info(op);
        if (info.nDst < 0) return Fail("unknown instruction " + std::to_string(op));
        Instr in;
        in.nOp = op;
        in.nSrcs = static_cast<uint8_t>(info.nSrc);
        // The meaning depends on the instruction: a comparison for setp, ifc and breakc, the
        // projected and biased bits for texture reads.
        in.nCtrl = static_cast<uint8_t>((t >> 16) & 0xFF);
        in.bPred = (t & 0x10000000u) != 0;
        // Operands come in the order destination, predicate, sources. Reading the predicate after
        // the sources would shift each of them by one token.
        if (info.nDst && !ParseDst(end, &in.dst)) return false;
        if (in.bPred) {
          if (!ParseSrc(end, &in.pred)) return false;
          if (in.pred.nType != kPredicate) return Fail("predicate operand not p0");
        }
        for (int s = 0; s < info.nSrc; ++s)
          if (!ParseSrc(end, &in.src[s])) return false;
        if (at != end) return Fail("instruction longer than its operands");
        if (!CheckOperands(in)) return false;
        if (op == kTexKill) out->sig.bKills = true;
        // Loops and calls can run instructions more than once, so the length of the code no longer
        // bounds the steps. Clearing the flag also keeps Translate away from such programs.
        if (op == kLoopOp || op == kRep || op == kCall || op == kCallNz) out->sig.bWithinBudget = false;
        out->code.push_back(in);
      }
      if (!bEnd) return Fail("no end token");
    }
    if (out->code.size() > kMaxShaderSteps) out->sig.bWithinBudget = false;
    // A run clears only the temporaries the program names (they read 0 until written).
    auto temp = [&](uint8_t nType, uint32_t nLast) {
      // The cap matters for matrices: r30 as the first row asks for registers up to r33, and only
      // 32 exist.
      if (nType == kTemp) out->nTemps = std::max<uint32_t>(out->nTemps, std::min<uint32_t>(nLast + 1u, 32u));
    };
    // The components of the inputs any instruction may read (through a relative index: all).
    uint8_t* pRead = out->sig.inputRead;
    auto read = [&](const Src& s, uint32_t nRows) {
      if (s.nType != kInput) return;
      if (s.bRel) {
        // Which input a relative index reaches is not known here, so all components of all inputs
        // are reported as read.
        std::memset(pRead, 15, sizeof(out->sig.inputRead));
        return;
      }
      // Collects the components after the swizzle: v2.xxzz sets bits 0 and 2 and so adds 5. It
      // does not look at how many components the instruction really uses, so the result may name
      // more than are needed, but not fewer.
      for (uint32_t row = 0; row < nRows && s.nNum + row < 16u; ++row)
        for (int c = 0; c < 4; ++c) pRead[s.nNum + row] |= static_cast<uint8_t>(1u << s.swz[c]);
    };
    for (const Instr& in : out->code) {
      // A matrix's rows: its second operand and the registers after it.
      const uint32_t nRows = in.nOp == kM4x4 || in.nOp == kM3x4 ? 4u : in.nOp == kM4x3 || in.nOp == kM3x3 ? 3u
                             : in.nOp == kM3x2 ? 2u : 1u;
      for (int k = 0; k < in.nSrcs; ++k) read(in.src[k], k == 1 ? nRows : 1u);
      if (in.nOp == kTexKill && in.dst.nType == kInput && in.dst.nNum < 16) pRead[in.dst.nNum] |= in.dst.nMask;
      temp(in.dst.nType, in.dst.nNum);
      temp(in.pred.nType, in.pred.nNum);
      // All four slots are visited, used or not. Unused ones look like r0, so a program with any
      // instruction counts at least one temporary, at the cost of clearing r0.
      for (const Src& src : in.src) temp(src.nType, src.nNum);
      // A matrix's rows are the registers after its second operand.
      if (in.nOp >= kM4x4 && in.nOp <= kM3x2) temp(in.src[1].nType, in.src[1].nNum + 3u);
    }
    return Link();
  }
  // Checks what depends on the pairing of instruction and register file. Execute, Texture and Link
  // rely on it when they index samplers, labels, integers and booleans without testing the file
  // again.
  bool CheckOperands(const Instr& in) {
    auto want = [&](const Src& s, uint8_t nType) { return s.nType == nType; };
    switch (in.nOp) {
      case kTex: case kTexLdl: case kTexLdd:
        if (!want(in.src[1], kSampler)) return Fail("texture read without a sampler");
        break;
      case kCall: case kLabelOp:
        if (!want(in.src[0], kLabel)) return Fail("call or label without a label register");
        break;
      case kCallNz:
        if (!want(in.src[0], kLabel) || !(want(in.src[1], kConstBool) || want(in.src[1], kPredicate)))
          return Fail("callnz needs a label and a boolean or predicate");
        break;
      case kLoopOp:
        if (!want(in.src[0], kLoop) || !want(in.src[1], kConstInt)) return Fail("loop needs aL and an integer");
        break;
      case kRep:
        if (!want(in.src[0], kConstInt)) return Fail("rep needs an integer");
        break;
      case kIf:
        if (!(want(in.src[0], kConstBool) || want(in.src[0], kPredicate))) return Fail("if needs a boolean");
        break;
      case kBreakp:
        if (!want(in.src[0], kPredicate)) return Fail("breakp needs p0");
        break;
      case kMova:
        if (in.dst.nType != kAddr) return Fail("mova writes a0");
        break;
      case kSetp:
        if (in.dst.nType != kPredicate) return Fail("setp writes p0");
        break;
      default: break;
    }
    // A sampler or a label names no value: only the operand that takes it may name one.
    for (int k = 0; k < in.nSrcs; ++k) {
      const bool bTex = in.nOp == kTex || in.nOp == kTexLdl || in.nOp == kTexLdd;
      const bool bLabelOp = in.nOp == kCall || in.nOp == kCallNz || in.nOp == kLabelOp;
      if (in.src[k].nType == kSampler && !(bTex && k == 1)) return Fail("sampler read as a value");
      if (in.src[k].nType == kLabel && !(bLabelOp && k == 0)) return Fail("label read as a value");
    }
    // Keeping a0 to mova and p0 to setp means that refusing those two instructions is enough to
    // keep both registers from being written in translated programs.
    if (in.nOp != kMova && in.dst.nType == kAddr && Info(in.nOp).nDst) return Fail("a0 written by other than mova");
    if (in.nOp != kSetp && in.dst.nType == kPredicate && Info(in.nOp).nDst) return Fail("p0 written by other than setp");
    return true;
  }
  // Matches flow control, finds the labels and where the main program ends.
  bool Link() {
    // stack holds the index of each open block's instruction. A jump of 0 can mean not yet set,
    // because an else, an endif or the end of a loop cannot be instruction 0.
    auto& code = out->code;
    out->labels.assign(2048, 0);
    out->nMainEnd = static_cast<uint32_t>(code.size());
    std::vector<uint32_t> stack;
    bool bInMain = true;
    for (uint32_t i = 0; i < code.size(); ++i) {
      Instr& in = code[i];
      switch (in.nOp) {
        case kLabelOp:
          if (!stack.empty()) return Fail("label inside a block");
          // The first label ends the main program, and everything from there on belongs to
          // subroutines. Without a label the main program runs to the end of the code.
          if (bInMain) out->nMainEnd = i;
          bInMain = false;
          if (out->labels[in.src[0].nNum]) return Fail("label defined twice");
          out->labels[in.src[0].nNum] = i + 1;
          break;
        case kIf: case kIfc: case kLoopOp: case kRep:
          if (stack.size() >= 24) return Fail("blocks nested too deep");
          stack.push_back(i);
          break;
        case kElse:
          // The else takes its if's place on the stack, so a second else finds an else on top and
          // fails. With if at 3, else at 5 and endif at 8, the if gets jump 5 and the else 8.
          if (stack.empty() || (code[stack.back()].nOp != kIf && code[stack.back()].nOp != kIfc) ||
              code[stack.back()].nJump)
            return Fail("else without its if");
          code[stack.back()].nJump = i;
          stack.back() = i;
          break;
        case kEndIf: {
          if (stack.empty()) return Fail("endif without its if");
          Instr& open = code[stack.back()];
          if (open.nOp == kElse || ((open.nOp == kIf || open.nOp == kIfc) && !open.nJump)) open.nJump = i;
          else return Fail("endif without its if");
          stack.pop_back();
          break;
        }
        case kEndLoop: case kEndRep: {
          const uint16_t want = in.nOp == kEndLoop ? kLoopOp : kRep;
          if (stack.empty() || code[stack.back()].nOp != want) return Fail("end of a loop that is not open");
          // A loop at 2 whose end is at 6 gets jump 7, the first instruction behind it, which is
          // where a loop that runs zero times continues.
          code[stack.back()].nJump = i + 1;
          in.nJump = stack.back();
          stack.pop_back();
          break;
        }
        case kBreak: case kBreakc: case kBreakp: {
          bool bInLoop = false;
          // The whole stack is searched and not just its top, since a break usually stands inside
          // an if within the loop. This guarantees Execute an open loop to record the break in.
          for (uint32_t s : stack) bInLoop |= code[s].nOp == kLoopOp || code[s].nOp == kRep;
          if (!bInLoop) return Fail("break outside a loop");
          break;
        }
        case kRet:
          if (!stack.empty() && !bInMain) return Fail("ret inside a block of a subroutine");
          break;
        default: break;
      }
    }
    if (!stack.empty()) return Fail("block not closed");
    // This waits until all labels are known, because a call normally comes before the subroutine
    // it names.
    for (const Instr& in : code)
      if ((in.nOp == kCall || in.nOp == kCallNz) && !out->labels[in.src[0].nNum]) return Fail("call of a missing label");
    return true;
  }
};

// The state of one run. Registers hold their lanes side by side ([register][component][lane]),
// so that an instruction is decoded and dispatched once for all its lanes.
struct Vec {
  float c[4][kLanes];
};

// One channel's lanes copied (a fixed 64 bytes, in registers rather than a string copy).
inline void CopyLanes(float* pDst, const float* pSrc) {
#if defined(__SSE2__)
  // Four loads, then four stores, written out: as a loop the compiler may make it a call to a
  // string copy again.
  static_assert(kLanes == 16);
  // The unaligned forms are used because the pointers may lead into the caller's ShaderRun, whose
  // alignment is not established here.
  const __m128 a = _mm_loadu_ps(pSrc), b = _mm_loadu_ps(pSrc + 4), c = _mm_loadu_ps(pSrc + 8),
               d = _mm_loadu_ps(pSrc + 12);
  _mm_storeu_ps(pDst, a), _mm_storeu_ps(pDst + 4, b), _mm_storeu_ps(pDst + 8, c), _mm_storeu_ps(pDst + 12, d);
#else
  std::memcpy(pDst, pSrc, sizeof(float) * kLanes);
#endif
}

// Holds the registers of one run and refers to the program and the ShaderRun, both of which must
// outlive it. Each RunShader call builds a fresh one, so no register value carries over.
struct Machine {
  const ShaderProgram& prog;
  ShaderRun& run;
  int nLanes;
  // One bit for each lane of the run: 4 lanes give 15. kLanes is 16, which keeps the shift within
  // 32 bits.
  uint32_t nAll;
  Vec r[32];  // r0 .. r(nTemps - 1) are cleared
  // a0 and p0 are read and written by the interpreter alone (no step names them): it clears them.
  int32_t a0[kLanes][4];
  bool pr[kLanes][4];
  // The loop counter is shared by all lanes, which is why an index through aL selects one register
  // for all of them, while a0 may select a different one in each lane.
  int32_t aL = 0;
  uint32_t nSteps = 0;
  // The steps' files of lanes (r#, v#, vPos) and of their writes (r#, o# or oC#), each a run of
  // floats, [register][component][lane].
  const float* lanes[3];
  float* outs[2];

  Machine(const ShaderProgram& p, ShaderRun& rn, int n) : prog(p), run(rn), nLanes(n), nAll((1u << n) - 1) {
    // Temporaries from nTemps up stay uninitialised, which holds only as long as the parser counts
    // every register an instruction can reach, matrix rows included.
    std::memset(r, 0, sizeof(Vec) * prog.nTemps);
    lanes[kLaneTemp] = r[0].c[0];
    lanes[kLaneInput] = run.inputs[0][0];
    lanes[kLanePos] = run.pos[0];
    outs[0] = r[0].c[0];
    outs[1] = run.outputs[0][0];
  }

  // Looks up one constant: the program's definition first, then the run's array, else zeros. If
  // the run supplies 4 constants and the program defines c5, then c3 comes from the run, c5 from
  // the program and c4 reads 0.
  const float* Constant(int32_t nIndex) const {
    static const float kZero[4] = {};
    const uint32_t nFile = prog.bPixel ? 224u : 256u;
    if (nIndex < 0 || static_cast<uint32_t>(nIndex) >= nFile) return kZero;  // relative index out of the file
    if (prog.defined[nIndex]) return prog.defs[nIndex];
    if (static_cast<uint32_t>(nIndex) < run.nConstants) return run.pConstants + 4 * nIndex;
    return kZero;
  }
  // The register a source names when the same for every lane; null for per-lane files.
  const Vec* Register(uint8_t nType, int32_t i) const {
    // Temporaries need no range test, as they cannot be addressed relatively and Matrix leaves out
    // rows past the file. A null result sends Read to its handling of uniform and out-of-range
    // sources.
    switch (nType) {
      case kTemp: return &r[i];
      case kInput: return i >= 0 && i < 16 ? reinterpret_cast<const Vec*>(run.inputs[i]) : nullptr;
      default: return nullptr;
    }
  }
  // Applies a modifier in place to one component's lanes. The cases must match ModifyOne, which
  // the steps use for uniform values that the interpreter passes through here.
  static void Modify(uint8_t nMod, float* x) {
    switch (nMod) {
      case 1: for (int l = 0; l < kLanes; ++l) x[l] = -x[l]; break;
      case 2: for (int l = 0; l < kLanes; ++l) x[l] = x[l] - 0.5f; break;
      case 3: for (int l = 0; l < kLanes; ++l) x[l] = 0.5f - x[l]; break;
      case 4: for (int l = 0; l < kLanes; ++l) x[l] = 2.0f * x[l] - 1.0f; break;
      case 5: for (int l = 0; l < kLanes; ++l) x[l] = 1.0f - 2.0f * x[l]; break;
      case 6: for (int l = 0; l < kLanes; ++l) x[l] = 1.0f - x[l]; break;
      case 7: for (int l = 0; l < kLanes; ++l) x[l] = 2.0f * x[l]; break;
      case 8: for (int l = 0; l < kLanes; ++l) x[l] = -2.0f * x[l]; break;
      case 11: for (int l = 0; l < kLanes; ++l) x[l] = std::fabs(x[l]); break;
      case 12: for (int l = 0; l < kLanes; ++l) x[l] = -std::fabs(x[l]); break;
      case 13: for (int l = 0; l < kLanes; ++l) x[l] = x[l] != 0.0f ? 0.0f : 1.0f; break;
      default: break;
    }
  }
  // A register number moved by the loop counter; a sum past the int range names no register.
  static int32_t Offset(int32_t nNum, int32_t nBy) {
    // The sum is made in 64 bits because aL can hold any int a definition gives it. The callers
    // treat -1 like any other number outside the file.
    const int64_t n = static_cast<int64_t>(nNum) + nBy;
    return n < INT32_MIN || n > INT32_MAX ? -1 : static_cast<int32_t>(n);
  }
  // A source over all lanes, swizzled and modified; nOffset is added to its register number
  // (the rows of a matrix).
  const Vec* Read(const Src& s, Vec* pTmp, uint32_t nOffset = 0) const {
    // The result may point at the register itself instead of pTmp. Callers therefore have to
    // finish with every source before they write the destination, which is why Alu builds its
    // result in a separate Vec.
    const int32_t nNum = static_cast<int32_t>(s.nNum + nOffset);
    const bool bIdentity = s.swz[0] == 0 && s.swz[1] == 1 && s.swz[2] == 2 && s.swz[3] == 3;
    if (!s.bRel || s.nRelType == kLoop) {
      const int32_t i = s.bRel ? Offset(nNum, aL) : nNum;
      if (const Vec* p = Register(s.nType, i)) {
        // The common case, a plain register, costs no copy.
        if (bIdentity && s.nMod == 0) return p;
        for (int c = 0; c < 4; ++c) std::memcpy(pTmp->c[c], p->c[s.swz[c]], sizeof(float) * kLanes);
      } else {
        float raw[4] = {};
        const float* u = raw;  // the same value in every lane
        bool bUniform = true;
        switch (s.nType) {
          case kInput: break;  // a relative input past the file reads 0
          case kConst: u = Constant(i); break;
          case kConstInt:
            // Uses the operand's own number and not i, so a matrix whose rows come from this file
            // gets the same register for each row. Resolve does the same for steps.
            for (int c = 0; c < 4; ++c) raw[c] = static_cast<float>(prog.ints[s.nNum][c]);
            break;
          case kConstBool: raw[0] = raw[1] = raw[2] = raw[3] = prog.bools[s.nNum] ? 1.0f : 0.0f; break;
          case kLoop: raw[0] = raw[1] = raw[2] = raw[3] = static_cast<float>(aL); break;
          case kMisc:
            if (s.nNum == 0) {
              for (int c = 0; c < 4; ++c) std::memcpy(pTmp->c[c], run.pos[s.swz[c]], sizeof(float) * kLanes);
              bUniform = false;
            } else {
              raw[0] = raw[1] = raw[2] = raw[3] = run.face;
            }
            break;
          case kAddr: case kPredicate:
            // a0 and p0 are stored lane first, the other registers component first, so the values
            // are turned round here. The swizzle is applied on the way, and the uniform fill below
            // must then be skipped.
            for (int c = 0; c < 4; ++c)
              for (int l = 0; l < kLanes; ++l)
                pTmp->c[c][l] = s.nType == kAddr ? static_cast<float>(a0[l][s.swz[c]]) : (pr[l][s.swz[c]] ? 1.0f : 0.0f);
            bUniform = false;
            break;
          default: break;
        }
        if (bUniform)
          for (int c = 0; c < 4; ++c) {
            const float x = u[s.swz[c]];
            for (int l = 0; l < kLanes; ++l) pTmp->c[c][l] = x;
          }
      }
    } else {
      // Through a0: each lane its own register.
      for (int l = 0; l < kLanes; ++l) {
        // Every lane has its own index, so the register is gathered lane by lane. An index outside
        // the file leaves v at 0, or gets zeros from Constant.
        const int32_t i = nNum + a0[l][s.nRelComp];
        const float* p = s.nType == kConst ? Constant(i) : nullptr;
        float v[4] = {};
        if (p) std::memcpy(v, p, 16);
        else if (s.nType == kInput && i >= 0 && i < 16)
          for (int c = 0; c < 4; ++c) v[c] = run.inputs[i][c][l];
        for (int c = 0; c < 4; ++c) pTmp->c[c][l] = v[s.swz[c]];
      }
    }
    // Modifiers come after the swizzle, and only on the copy in pTmp, so the register keeps its
    // value.
    for (int c = 0; c < 4; ++c) Modify(s.nMod, pTmp->c[c]);
    return pTmp;
  }
  // One predicate bit for a lane and component, through the predicate's swizzle. Modifier 13
  // inverts it, which is how !p0 is expressed.
  bool PredBit(const Src& s, int lane, int c) const {
    const bool b = pr[lane][s.swz[c]];
    return s.nMod == 13 ? !b : b;
  }
  // Writes the lanes of nMask (the execution mask) through the destination's write mask,
  // predicate and saturation.
  void Write(const Instr& in, uint32_t nMask, const Vec& v) {
    // A lane's component is written when three things agree: the execution mask, the write mask
    // and the predicate. The predicate is read per component, so p0.x may allow x while p0.y holds
    // back y.
    const Dst& d = in.dst;
    float (*pOut)[kLanes] = nullptr;
    switch (d.nType) {
      case kTemp: pOut = r[d.nNum].c; break;
      case kOutput: {
        if (!d.bRel) {
          pOut = run.outputs[d.nNum];
          break;
        }
        const int32_t i = Offset(d.nNum, aL);
        if (i < 0 || i >= kVertexOutputs) return;  // o[aL] past the file
        pOut = run.outputs[i];
        break;
      }
      case kColorOut: pOut = run.outputs[d.nNum]; break;
      // Depth has a single component: only x of the value counts, and only if x is in the write
      // mask.
      case kDepthOut:
        for (int l = 0; l < nLanes; ++l)
          if ((nMask >> l) & 1 && (d.nMask & 1) && (!in.bPred || PredBit(in.pred, l, 0)))
            run.depth[l] = d.bSat ? std::clamp(v.c[0][l], 0.0f, 1.0f) : v.c[0][l];
        return;
      // Address values are rounded to the nearest integer, halves away from zero: 2.5 becomes 3
      // and -2.5 becomes -3. The clamp comes first so that a huge or infinite value still converts
      // to an int32_t.
      case kAddr:
        for (int l = 0; l < nLanes; ++l)
          for (int c = 0; c < 4; ++c)
            if ((nMask >> l) & 1 && (d.nMask >> c) & 1 && (!in.bPred || PredBit(in.pred, l, c)))
              a0[l][c] = static_cast<int32_t>(std::lround(std::clamp(v.c[c][l], -1e6f, 1e6f)));
        return;
      case kPredicate:
        for (int l = 0; l < nLanes; ++l)
          for (int c = 0; c < 4; ++c)
            if ((nMask >> l) & 1 && (d.nMask >> c) & 1 && (!in.bPred || PredBit(in.pred, l, c)))
              pr[l][c] = v.c[c][l] != 0.0f;
        return;
      default: return;
    }
    // With nothing to hold back, whole rows of kLanes are copied, including lanes past the run.
    // The slower loop below touches only live lanes of the run.
    if (nMask == nAll && !in.bPred) {
      for (int c = 0; c < 4; ++c) {
        if (!((d.nMask >> c) & 1)) continue;
        if (!d.bSat) {
          std::memcpy(pOut[c], v.c[c], sizeof(float) * kLanes);
        } else {
          for (int l = 0; l < kLanes; ++l) {
            const float x = v.c[c][l];
            pOut[c][l] = x != x ? 0.0f : std::min(std::max(x, 0.0f), 1.0f);
          }
        }
      }
      return;
    }
    for (int l = 0; l < nLanes; ++l) {
      if (!((nMask >> l) & 1)) continue;
      for (int c = 0; c < 4; ++c) {
        if (!((d.nMask >> c) & 1) || (in.bPred && !PredBit(in.pred, l, c))) continue;
        float x = v.c[c][l];
        if (d.bSat) x = std::isnan(x) ? 0.0f : std::clamp(x, 0.0f, 1.0f);
        pOut[c][l] = x;
      }
    }
  }
  static bool Compare(uint8_t nCtrl, float a, float b) {
    // The low three bits read as flags: 1 greater, 2 equal, 4 less. Thus 3 is greater or equal and
    // 6 is less or equal. 5 is written as != and not as two tests, which differs for NaN: != is
    // true there.
    switch (nCtrl & 7) {
      case 1: return a > b;
      case 2: return a == b;
      case 3: return a >= b;
      case 4: return a < b;
      case 5: return a != b;
      case 6: return a <= b;
      default: return false;
    }
  }
  // Each result component is the dot product of the vector with one row, over nCols components.
  // Components from nRows up stay 0. Everything goes to pV, so the destination may also be a
  // source.
  void Matrix(const Instr& in, int nRows, int nCols, Vec* pV) {
    Vec ta, tb;
    const Vec& a = *Read(in.src[0], &ta);
    for (int row = 0; row < 4; ++row)
      for (int l = 0; l < kLanes; ++l) pV->c[row][l] = 0.0f;
    for (int row = 0; row < nRows; ++row) {
      // A matrix at r30 takes rows 0 and 1 from r30 and r31; rows 2 and 3 would be r32 and r33 and
      // keep their 0. Relative rows are not tested here, because Read resolves their final number.
      if (!in.src[1].bRel && in.src[1].nNum + row >= FileSize(in.src[1].nType, prog.bPixel)) continue;  // rows past the file read 0
      const Vec& b = *Read(in.src[1], &tb, static_cast<uint32_t>(row));
      for (int l = 0; l < kLanes; ++l) {
        float s = 0.0f;
        for (int c = 0; c < nCols; ++c) s += a.c[c][l] * b.c[c][l];
        pV->c[row][l] = s;
      }
    }
  }
  // bInPlace (the steps): with every lane live, written straight into the register (the
  // interpreter writes through Write, the reference the steps are checked against).
  void Texture(const Instr& in, uint32_t nMask, bool bInPlace = false) {
    // Only the run's lanes are filled and read (the sampler reads the groups below nLanes).
    float coord[kLanes][4], out[kLanes][4], lod[kLanes], bias[kLanes];
    Vec tc;
    const Vec& cv = *Read(in.src[0], &tc);
    // The swizzle on the sampler operand reorders the colour that was read, not the coordinates.
    // It is applied wherever the result is stored.
    const uint8_t* swz = in.src[1].swz;
    // Bits 0 and 1 of the control field mark projected and biased reads, which the channel-wise
    // read does not take part in. A dead lane or an incomplete quad also leads to the general path
    // below.
    if (in.nOp == kTex && !(in.nCtrl & 3) && prog.bPixel && nLanes >= kQuad && nMask == nAll &&
        nLanes % kQuad == 0) {
      // A plain read of every lane, each quad's gradients from its coordinates: channel by channel
      // where the sampler can.
      Vec v;
      // A false return means the sampler has no such form for this read, and the general path then
      // does the whole job.
      if (run.pSampler->SampleLanes(in.src[1].nNum, cv.c, nLanes, v.c)) {
        if (nLanes < kLanes)  // lanes past the run read 0
          for (int c = 0; c < 4; ++c) std::memset(&v.c[c][nLanes], 0, sizeof(float) * static_cast<size_t>(kLanes - nLanes));
        float(*pDst)[kLanes] = nullptr;
        if (bInPlace && !in.bPred && !in.dst.bSat) {
          if (in.dst.nType == kTemp) pDst = r[in.dst.nNum].c;
          else if (in.dst.nType == kColorOut || (in.dst.nType == kOutput && !in.dst.bRel)) pDst = run.outputs[in.dst.nNum];
        }
        if (!pDst) {
          // Used when the register cannot be written directly, as with saturation or a predicate:
          // the swizzled copy goes through Write, which applies them.
          Vec sw;
          for (int c = 0; c < 4; ++c) CopyLanes(sw.c[c], v.c[swz[c]]);
          Write(in, nMask, sw);
          return;
        }
        // The swizzled channels straight from the read's colours into the register.
        for (int c = 0; c < 4; ++c)
          if ((in.dst.nMask >> c) & 1) CopyLanes(pDst[c], v.c[swz[c]]);
        return;
      }
    }
    int nAt = 0;
#if defined(__SSE2__)
    // Four lanes at a time: their channels turned into coordinates.
    for (; nAt + 4 <= nLanes; nAt += 4) {
      // The sampler takes each lane's coordinates together, while registers keep each component's
      // lanes together. A 4x4 transpose converts four lanes at once, and the loop after it takes
      // the remaining ones.
      __m128 ch[4] = {_mm_loadu_ps(&cv.c[0][nAt]), _mm_loadu_ps(&cv.c[1][nAt]), _mm_loadu_ps(&cv.c[2][nAt]),
                      _mm_loadu_ps(&cv.c[3][nAt])};
      _MM_TRANSPOSE4_PS(ch[0], ch[1], ch[2], ch[3]);
      for (int k = 0; k < 4; ++k) _mm_storeu_ps(coord[nAt + k], ch[k]);
    }
#endif
    for (; nAt < nLanes; ++nAt)
      for (int c = 0; c < 4; ++c) coord[nAt][c] = cv.c[c][nAt];
    const bool bProjected = in.nOp == kTex && (in.nCtrl & 1);  // texldp
    const bool bBias = in.nOp == kTex && (in.nCtrl & 2);       // texldb
    // lod is read by the calls without gradients (below), bias by texldb's.
    const bool bLod = !(in.nOp == kTexLdd || (in.nOp == kTex && prog.bPixel && nLanes >= kQuad));
    if (bProjected || bBias || bLod)
      for (int l = 0; l < nLanes; ++l) {
        // With w = 2 the coordinates (2, 4, 6) become (1, 2, 3). A w of 0 leaves them undivided
        // instead of producing infinities.
        if (bProjected && coord[l][3] != 0.0f)
          for (int c = 0; c < 3; ++c) coord[l][c] /= coord[l][3];
        lod[l] = in.nOp == kTexLdl ? coord[l][3] : 0.0f;
        bias[l] = coord[l][3];
      }
    Vec tx, ty;
    const Vec* gx = nullptr;
    const Vec* gy = nullptr;
    if (in.nOp == kTexLdd) gx = Read(in.src[2], &tx), gy = Read(in.src[3], &ty);
    // A pixel program reads quad by quad with the quad's gradients; a vertex program's reads
    // have none (the level is explicit), nor have texldl's.
    const bool bQuads = prog.bPixel && nLanes >= kQuad;
    // Every quad live and reads that ignore their gradients: all the quads in one call.
    const bool bOneCall = bQuads && in.nOp == kTex && nMask == nAll && nLanes % kQuad == 0 &&
                          run.pSampler->GradientFree(in.src[1].nNum);
    // Sampling goes group by group: a quad in pixel programs, because its four lanes share one
    // pair of gradients, otherwise the whole run at once.
    const int nGroup = bOneCall ? nLanes : bQuads ? kQuad : nLanes;
    for (int g = 0; g < nLanes; g += nGroup) {
      // A quad with even one live lane is read as a whole, since its neighbours' coordinates are
      // needed for the gradients; Write later drops the dead lanes.
      if (!((nMask >> g) & ((1u << nGroup) - 1))) {  // no lane of the quad is live: it reads 0
        std::memset(out + g, 0, sizeof(float) * 4 * static_cast<size_t>(nGroup));
        continue;
      }
      float ddx[4] = {}, ddy[4] = {};
      bool bGrad = false;
      if (gx) {
        // Explicit gradients are taken from the first lane of the group and serve all its lanes.
        for (int c = 0; c < 4; ++c) ddx[c] = gx->c[c][g], ddy[c] = gy->c[c][g];
        bGrad = true;
      } else if (in.nOp == kTex && bQuads) {
        for (int c = 0; c < 4; ++c) {
          // Within a quad, lane g + 1 is the neighbour in x and g + 2 the neighbour in y. When one
          // call covers all quads, these are the first quad's gradients, passed to a read that
          // ignores them.
          ddx[c] = coord[g + 1][c] - coord[g][c];
          ddy[c] = coord[g + 2][c] - coord[g][c];
        }
        bGrad = true;
      }
      // Gradients and an explicit level exclude each other: with gradients lod is null, and it has
      // not been filled in either.
      run.pSampler->Sample(in.src[1].nNum, coord + g, nGroup, bGrad ? ddx : nullptr, bGrad ? ddy : nullptr,
                           bGrad ? nullptr : lod + g, bBias ? bias + g : nullptr, out + g);
    }
    // Every lane live and no predicate: straight into r#, o# or oC# as Write would write it (the
    // coordinates and gradients are read already).
    float(*pDst)[kLanes] = nullptr;
    if (bInPlace && nMask == nAll && !in.bPred) {
      if (in.dst.nType == kTemp) pDst = r[in.dst.nNum].c;
      else if (in.dst.nType == kColorOut || (in.dst.nType == kOutput && !in.dst.bRel)) pDst = run.outputs[in.dst.nNum];
    }
    if (pDst) {
      const uint8_t nWrite = in.dst.nMask;
      int l = 0;
#if defined(__SSE2__)
      // With saturation this loop is skipped and l stays 0, so the scalar loop below handles all
      // lanes.
      if (!in.dst.bSat)
        for (; l + 4 <= nLanes; l += 4) {
          __m128 ch[4] = {_mm_loadu_ps(out[l]), _mm_loadu_ps(out[l + 1]), _mm_loadu_ps(out[l + 2]),
                          _mm_loadu_ps(out[l + 3])};
          _MM_TRANSPOSE4_PS(ch[0], ch[1], ch[2], ch[3]);
          for (int c = 0; c < 4; ++c)
            if ((nWrite >> c) & 1) _mm_storeu_ps(&pDst[c][l], ch[swz[c]]);
        }
#endif
      for (int c = 0; c < 4; ++c) {
        if (!((nWrite >> c) & 1)) continue;
        for (int k = l; k < nLanes; ++k) pDst[c][k] = in.dst.bSat ? Saturate(out[k][swz[c]]) : out[k][swz[c]];
        for (int k = nLanes; k < kLanes; ++k) pDst[c][k] = 0.0f;  // lanes past the run read 0
      }
      return;
    }
    Vec v;
    int l = 0;
#if defined(__SSE2__)
    // Four lanes at a time: their colours turned into channels, then swizzled.
    for (; l + 4 <= nLanes; l += 4) {
      __m128 ch[4] = {_mm_loadu_ps(out[l]), _mm_loadu_ps(out[l + 1]), _mm_loadu_ps(out[l + 2]), _mm_loadu_ps(out[l + 3])};
      _MM_TRANSPOSE4_PS(ch[0], ch[1], ch[2], ch[3]);
      for (int c = 0; c < 4; ++c) _mm_storeu_ps(&v.c[c][l], ch[swz[c]]);
    }
#endif
    for (; l < nLanes; ++l)
      for (int c = 0; c < 4; ++c) v.c[c][l] = out[l][swz[c]];
    if (nLanes < kLanes)  // lanes past the run read 0
      for (int c = 0; c < 4; ++c) std::memset(&v.c[c][nLanes], 0, sizeof(float) * static_cast<size_t>(kLanes - nLanes));
    Write(in, nMask, v);
  }
  // The arithmetic of every lane; the write keeps the lanes of nMask.
  void Alu(const Instr& in, uint32_t nMask) {
    // Computes all kLanes lanes, dead ones included, because fixed-length loops without a test
    // vectorise well; Write then keeps only the lanes of nMask. The sources may point straight at
    // registers, so the result is collected in v first.
    Vec ta, tb, tc, v;
    // Stands in for operands the instruction does not have, so that the macros can name x, y and z
    // for every opcode.
    static const Vec kZeroVec{};
    const Vec& a = in.nSrcs > 0 ? *Read(in.src[0], &ta) : kZeroVec;
    const Vec& b = in.nSrcs > 1 ? *Read(in.src[1], &tb) : kZeroVec;
    const Vec& c = in.nSrcs > 2 ? *Read(in.src[2], &tc) : kZeroVec;
// Evaluates the expression for each component and lane, with x, y and z as the three sources.
#define ORV_EACH(expr)                      \
  for (int i = 0; i < 4; ++i)               \
    for (int l = 0; l < kLanes; ++l) {      \
      const float x = a.c[i][l];            \
      const float y = b.c[i][l];            \
      const float z = c.c[i][l];            \
      (void)y, (void)z;                     \
      v.c[i][l] = (expr);                   \
    }
// Evaluates the expression once a lane and spreads the result over all four components; the
// expression picks its own components through l.
#define ORV_ALL(expr)                       \
  for (int l = 0; l < kLanes; ++l) {        \
    const float s = (expr);                 \
    v.c[0][l] = v.c[1][l] = v.c[2][l] = v.c[3][l] = s; \
  }
    switch (in.nOp) {
      case kMov: case kMova: ORV_EACH(x); break;
      case kAdd: ORV_EACH(x + y); break;
      case kSub: ORV_EACH(x - y); break;
      case kMul: ORV_EACH(x * y); break;
      case kMad: ORV_EACH(x * y + z); break;
      // The first source is the weight of the second: x = 0.25, y = 8 and z = 4 give 0.25 * 8 +
      // 0.75 * 4 = 5.
      case kLrp: ORV_EACH(x * y + (1.0f - x) * z); break;
      // A NaN in x fails the comparison and selects z.
      case kCmp: ORV_EACH(x >= 0.0f ? y : z); break;
      case kMin: ORV_EACH(x < y ? x : y); break;
      case kMax: ORV_EACH(x > y ? x : y); break;
      case kSlt: ORV_EACH(x < y ? 1.0f : 0.0f); break;
      case kSge: ORV_EACH(x >= y ? 1.0f : 0.0f); break;
      // The result counts up from the next lower integer, so -0.25 gives -0.25 - (-1) = 0.75.
      case kFrc: ORV_EACH(x - std::floor(x)); break;
      case kAbs: ORV_EACH(std::fabs(x)); break;
      case kSgn: ORV_EACH(x > 0.0f ? 1.0f : (x < 0.0f ? -1.0f : 0.0f)); break;
      case kSetp: ORV_EACH(Compare(in.nCtrl, x, y) ? 1.0f : 0.0f); break;
      case kDp3: ORV_ALL(a.c[0][l] * b.c[0][l] + a.c[1][l] * b.c[1][l] + a.c[2][l] * b.c[2][l]); break;
      case kDp4:
        ORV_ALL(a.c[0][l] * b.c[0][l] + a.c[1][l] * b.c[1][l] + a.c[2][l] * b.c[2][l] + a.c[3][l] * b.c[3][l]);
        break;
      case kDp2Add: ORV_ALL(a.c[0][l] * b.c[0][l] + a.c[1][l] * b.c[1][l] + c.c[0][l]); break;
      // The scalar instructions take w after the swizzle. Negative zero also compares equal to 0,
      // so both zeros give positive infinity.
      case kRcp: ORV_ALL(a.c[3][l] == 0.0f ? INFINITY : 1.0f / a.c[3][l]); break;
      case kRsq: ORV_ALL(a.c[3][l] == 0.0f ? INFINITY : 1.0f / std::sqrt(std::fabs(a.c[3][l]))); break;
      case kExp: case kExpp: ORV_ALL(std::exp2(a.c[3][l])); break;
      case kLog: case kLogp: ORV_ALL(a.c[3][l] == 0.0f ? -INFINITY : std::log2(std::fabs(a.c[3][l]))); break;
      case kPow: ORV_ALL(std::pow(std::fabs(a.c[3][l]), b.c[3][l])); break;
      // x is the diffuse term, y the base and w the power of the specular term. The input x = 0.5,
      // y = 0.5, w = 2 gives (1, 0.5, 0.25, 1). The third component is 0 unless both x and y are
      // positive.
      case kLit:
        for (int l = 0; l < kLanes; ++l) {
          v.c[0][l] = v.c[3][l] = 1.0f;
          v.c[1][l] = std::max(a.c[0][l], 0.0f);
          const float p = std::clamp(a.c[3][l], -128.0f, 128.0f);
          v.c[2][l] = a.c[0][l] > 0.0f && a.c[1][l] > 0.0f ? std::pow(a.c[1][l], p) : 0.0f;
        }
        break;
      case kDst:
        for (int l = 0; l < kLanes; ++l)
          v.c[0][l] = 1.0f, v.c[1][l] = a.c[1][l] * b.c[1][l], v.c[2][l] = a.c[2][l], v.c[3][l] = b.c[3][l];
        break;
      case kCrs:
        for (int l = 0; l < kLanes; ++l) {
          v.c[0][l] = a.c[1][l] * b.c[2][l] - a.c[2][l] * b.c[1][l];
          v.c[1][l] = a.c[2][l] * b.c[0][l] - a.c[0][l] * b.c[2][l];
          v.c[2][l] = a.c[0][l] * b.c[1][l] - a.c[1][l] * b.c[0][l];
          v.c[3][l] = 0.0f;
        }
        break;
      // The length comes from xyz alone, but w is scaled along with them: (3, 0, 4, 1) has a
      // squared length of 25, a factor of 0.2 and the result (0.6, 0, 0.8, 0.2).
      case kNrm:
        for (int l = 0; l < kLanes; ++l) {
          const float s = a.c[0][l] * a.c[0][l] + a.c[1][l] * a.c[1][l] + a.c[2][l] * a.c[2][l];
          const float k = s == 0.0f ? INFINITY : 1.0f / std::sqrt(s);
          for (int i = 0; i < 4; ++i) v.c[i][l] = a.c[i][l] * k;
        }
        break;
      case kSinCos:
        for (int l = 0; l < kLanes; ++l)
          v.c[0][l] = std::cos(a.c[3][l]), v.c[1][l] = std::sin(a.c[3][l]), v.c[2][l] = v.c[3][l] = 0.0f;
        break;
      // The arguments are rows, then columns, the reverse of the order in the instruction's name:
      // m4x3 is 3 rows of 4 components.
      case kM4x4: Matrix(in, 4, 4, &v); break;
      case kM4x3: Matrix(in, 3, 4, &v); break;
      case kM3x4: Matrix(in, 4, 3, &v); break;
      case kM3x3: Matrix(in, 3, 3, &v); break;
      case kM3x2: Matrix(in, 2, 3, &v); break;
      default: return;
    }
#undef ORV_EACH
#undef ORV_ALL
    Write(in, nMask, v);
  }
  void Derivative(const Instr& in, uint32_t nMask) {
    Vec t;
    const Vec& val = *Read(in.src[0], &t);
    Vec v{};
    if (prog.bPixel && nLanes >= kQuad)
      for (int l = 0; l < nLanes; ++l) {
        // x0 is the left lane of the pair in x, y0 the upper lane of the pair in y. For lane 7, q
        // is 4, x0 is 6 and y0 is 5, so dsx is lane 7 minus lane 6 and dsy lane 7 minus lane 5.
        // Without quads, both derivatives are 0.
        const int q = l & ~3, x0 = q | (l & 2), y0 = q | (l & 1);
        for (int c = 0; c < 4; ++c)
          v.c[c][l] = in.nOp == kDsx ? val.c[c][x0 | 1] - val.c[c][x0] : val.c[c][y0 | 2] - val.c[c][y0];
      }
    Write(in, nMask, v);
  }
  // Turns a condition into one bit a lane, using only the first component after the swizzle.
  // Values 0, 1, 0, 2 without a second operand give bits 1 and 3, which is 10. The execution mask
  // is not applied, so callers must combine the two.
  uint32_t LaneBits(const Src& s, uint8_t nCtrl, const Src* pOther) {
    Vec ta, to;
    const Vec& a = *Read(s, &ta);
    const Vec* o = pOther ? Read(*pOther, &to) : nullptr;
    uint32_t m = 0;
    for (int l = 0; l < nLanes; ++l)
      if (o ? Compare(nCtrl, a.c[0][l], o->c[0][l]) : a.c[0][l] != 0.0f) m |= 1u << l;
    return m;
  }

  // Marks a lane as killed if any component in the write mask is below 0; a NaN does not kill. The
  // lane goes on executing, and it is for the caller to drop it by nKilled.
  void Kill(const Instr& in, uint32_t nMask) {
    for (int l = 0; l < nLanes; ++l) {
      if (!((nMask >> l) & 1)) continue;
      for (int c = 0; c < 4; ++c) {
        const float x = in.dst.nType == kTemp    ? r[in.dst.nNum].c[c][l]
                        : in.dst.nType == kInput ? run.inputs[in.dst.nNum][c][l]
                                                 : 0.0f;
        if (((in.dst.nMask >> c) & 1) && x < 0.0f) run.nKilled |= 1u << l;
      }
    }
  }

  // ---- translated steps: every lane live, no predicate, no relative index ----
  // Component c of an operand over the lanes: its register's lanes in place, or a copy in tmp
  // (modified, or a uniform value in every lane).
  inline __attribute__((always_inline)) const float* Lanes(const Operand& o, int c, float* tmp) const {
    if (o.nKind <= kLanePos) {
      const float* p = lanes[o.nKind] + o.off[c];
      // Unmodified lanes are handed out in place, so the pointer may lead into the register that
      // the step writes. bAliased exists for that case.
      if (!o.nMod) return p;
      std::memcpy(tmp, p, sizeof(float) * kLanes);
      Modify(o.nMod, tmp);
      return tmp;
    }
    // Values fixed by the program already carry swizzle and modifier from Resolve. The run's
    // constants and the face value are known only now, so their modifier is applied here.
    float x = o.val[c];
    if (o.nKind == kUniformConst)
      x = ModifyOne(o.nMod, o.nNum < run.nConstants ? run.pConstants[4 * o.nNum + o.swz[c]] : 0.0f);
    else if (o.nKind == kUniformFace)
      x = ModifyOne(o.nMod, run.face);
    for (int l = 0; l < kLanes; ++l) tmp[l] = x;
    return tmp;
  }
  // Write with every lane live and no predicate: the components of the step's mask.
  void WriteStep(const Step& st, const Vec& v) {
    // Reads only the components in the mask, so callers may leave the others of v unset. The
    // result has to match Write for a full mask without a predicate.
    const Dst& d = st.pIn->dst;
    float(*pOut)[kLanes];
    switch (d.nType) {
      case kTemp: pOut = r[d.nNum].c; break;
      case kDepthOut:
        if (d.nMask & 1)
          for (int l = 0; l < nLanes; ++l) run.depth[l] = d.bSat ? std::clamp(v.c[0][l], 0.0f, 1.0f) : v.c[0][l];
        return;
      default: pOut = run.outputs[d.nNum]; break;  // o# or oC#
    }
    for (int c = 0; c < 4; ++c) {
      if (!((st.nMask >> c) & 1)) continue;
      if (!st.bSat) {
        std::memcpy(pOut[c], v.c[c], sizeof(float) * kLanes);
      } else {
        for (int l = 0; l < kLanes; ++l) {
          const float x = v.c[c][l];
          pOut[c][l] = x != x ? 0.0f : std::min(std::max(x, 0.0f), 1.0f);
        }
      }
    }
  }
  void ExecuteSteps();

  // One open if. Both masks are kept because the else needs the lanes that were live before and
  // did not take the branch.
  struct Block {
    uint32_t nSaved;   // mask before the block
    uint32_t nTaken;   // lanes that took the if branch
  };
  // One open loop: where its body starts, the iterations left, and what must be put back when it
  // ends. nBroken gathers the lanes that left through a break.
  struct LoopFrame {
    uint32_t nStart;
    int32_t nLeft;
    int32_t nStep;
    int32_t nSavedAL;
    uint32_t nSaved;
    uint32_t nBroken;
    size_t nBlocks;
  };
  // One open call, with the stack depths at the call. Returning cuts the stacks back to them,
  // which discards blocks and loops the subroutine left open.
  struct CallFrame {
    uint32_t nReturn;
    uint32_t nSaved;
    size_t nLoops, nBlocks;
  };

  // The interpreter: one program counter for all lanes and a mask of those that are live. Lanes
  // that disagree on a branch go through both sides, each side under its own mask.
  void Execute() {
    std::memset(a0, 0, sizeof(a0));
    std::memset(pr, 0, sizeof(pr));
    const auto& code = prog.code;
    const uint32_t nAll = (1u << nLanes) - 1;
    uint32_t mask = nAll;
    // The flow stacks of this thread's runs, kept from run to run (a run is never nested).
    static thread_local std::vector<Block> blocks;
    static thread_local std::vector<LoopFrame> loops;
    static thread_local std::vector<CallFrame> calls;
    // Clearing keeps the capacity, so later runs on the thread need no allocation. It also removes
    // what a run that stopped early left behind.
    blocks.clear();
    loops.clear();
    calls.clear();
    uint32_t pc = 0, end = prog.nMainEnd;
    auto broken = [&]() { return loops.empty() ? 0u : loops.back().nBroken; };
    while (pc < end) {
      // The count includes nops and instructions passed with an empty mask, so it bounds the loop
      // itself. On reaching the limit the run stops with whatever has been written so far and sets
      // the flag.
      if (++nSteps > kMaxShaderSteps) {
        run.bBudgetHit = true;
        return;
      }
      const Instr& in = code[pc];
      uint32_t next = pc + 1;
      switch (in.nOp) {
        case kNop: case kLabelOp: break;
        case kIf: case kIfc: {
          // A boolean is the same for every lane, so the branch is taken by all or none; comparing
          // it with whether the modifier is 13 inverts it for a negated operand. Predicates and
          // ifc decide lane by lane.
          uint32_t taken;
          if (in.nOp == kIfc) taken = LaneBits(in.src[0], in.nCtrl, &in.src[1]);
          else if (in.src[0].nType == kConstBool) taken = prog.bools[in.src[0].nNum] != (in.src[0].nMod == 13) ? nAll : 0;
          else taken = LaneBits(in.src[0], 0, nullptr);
          blocks.push_back({mask, taken});
          mask &= taken;
          break;
        }
        case kElse:
          // Lanes live before the if that did not take it, less those that have left the innermost
          // loop.
          mask = blocks.back().nSaved & ~blocks.back().nTaken & ~broken();
          break;
        case kEndIf:
          // Without removing the broken lanes, an endif would revive them. Of lanes 1111, an if
          // takes 0011 and these break: the mask here becomes 1111 without 0011, so 1100.
          mask = blocks.back().nSaved & ~broken();
          blocks.pop_back();
          break;
        case kLoopOp: case kRep: {
          // The integer register holds the count, the first value of aL and the step. With (3, 5,
          // 2) the body runs three times, with aL at 5, 7 and 9.
          const int32_t* pI = prog.ints[in.src[in.nOp == kLoopOp ? 1 : 0].nNum];
          const int32_t nCount = std::clamp(pI[0], 0, 255);
          if (nCount == 0 || mask == 0) {
            next = in.nJump;
            break;
          }
          // The frame must store the old aL before the next statement replaces it. A rep gets a
          // step of 0 and so leaves the counter of an enclosing loop unchanged.
          loops.push_back({pc + 1, nCount, in.nOp == kLoopOp ? pI[2] : 0, aL, mask, 0, blocks.size()});
          if (in.nOp == kLoopOp) aL = pI[1];
          break;
        }
        case kEndLoop: case kEndRep: {
          LoopFrame& f = loops.back();
          // Each iteration starts again with all lanes that entered the loop and have not broken
          // out. The loop ends early once none is left.
          const uint32_t live = f.nSaved & ~f.nBroken;
          if (--f.nLeft > 0 && live) {
            // The step is the program's constant: the counter wraps as the register does.
            aL = static_cast<int32_t>(static_cast<uint32_t>(aL) + static_cast<uint32_t>(f.nStep));
            mask = live;
            next = f.nStart;
          } else {
            // Lanes that broke out become live again behind the loop, and the outer loop's counter
            // returns.
            mask = f.nSaved;
            aL = f.nSavedAL;
            loops.pop_back();
          }
          break;
        }
        case kBreak: case kBreakc: case kBreakp: {
          // A break does not jump. It takes its lanes out of the mask and the body runs on for the
          // rest; when no lane is left, the remaining instructions pass without effect up to the
          // end of the loop.
          uint32_t hit = mask;
          if (in.nOp == kBreakc) hit &= LaneBits(in.src[0], in.nCtrl, &in.src[1]);
          if (in.nOp == kBreakp) {
            uint32_t m = 0;
            for (int l = 0; l < nLanes; ++l)
              if (PredBit(in.src[0], l, 0)) m |= 1u << l;
            hit &= m;
          }
          loops.back().nBroken |= hit;
          mask &= ~hit;
          break;
        }
        case kCall: case kCallNz: {
          uint32_t take = mask;
          if (in.nOp == kCallNz) {
            if (in.src[1].nType == kConstBool)
              take = prog.bools[in.src[1].nNum] != (in.src[1].nMod == 13) ? mask : 0;
            else {
              uint32_t m = 0;
              for (int l = 0; l < nLanes; ++l)
                if (PredBit(in.src[1], l, 0)) m |= 1u << l;
              take &= m;
            }
          }
          if (!take || calls.size() >= 8) break;  // deeper calls than the model allows are skipped
          // The mask from before the condition is saved, so lanes that skipped the call continue
          // after it together with those that made it.
          calls.push_back({pc + 1, mask, loops.size(), blocks.size()});
          mask = take;
          next = prog.labels[in.src[0].nNum];  // the instruction after the label
          // Subroutines lie beyond the main program's end, so the limit is widened during a call
          // and set back when the outermost one returns.
          end = static_cast<uint32_t>(code.size());
          break;
        }
        case kRet:
          // In the main program, ret ends the run.
          if (calls.empty()) return;
          next = calls.back().nReturn;
          mask = calls.back().nSaved;
          loops.resize(calls.back().nLoops);
          blocks.resize(calls.back().nBlocks);
          calls.pop_back();
          if (calls.empty()) end = prog.nMainEnd;
          break;
        case kTexKill: Kill(in, mask); break;
        case kTex: case kTexLdl: case kTexLdd:
          if (mask) Texture(in, mask);
          break;
        case kDsx: case kDsy:
          if (mask) Derivative(in, mask);
          break;
        default:
          if (mask) Alu(in, mask);
          break;
      }
      // A label reached by falling through ends a subroutine like ret.
      if (next < code.size() && code[next].nOp == kLabelOp && !calls.empty() && in.nOp != kCall &&
          in.nOp != kCallNz) {
        next = calls.back().nReturn;
        mask = calls.back().nSaved;
        loops.resize(calls.back().nLoops);
        blocks.resize(calls.back().nBlocks);
        calls.pop_back();
        if (calls.empty()) end = prog.nMainEnd;
      }
      pc = next;
    }
  }
};

// ---- the steps ----

// The arithmetic of the per-component instructions, as the interpreter's.
template <uint16_t kOp>
inline float EachOp(float x, float y, float z) {
  // Each expression must stay the same as its counterpart in Alu, down to the order of
  // comparisons, or NaN and signed zeros would differ between the two paths. The last branch takes
  // any opcode not listed, so a new one needs its own branch.
  if constexpr (kOp == kMov) return x;
  else if constexpr (kOp == kAdd) return x + y;
  else if constexpr (kOp == kSub) return x - y;
  else if constexpr (kOp == kMul) return x * y;
  else if constexpr (kOp == kMad) return x * y + z;
  else if constexpr (kOp == kLrp) return x * y + (1.0f - x) * z;
  else if constexpr (kOp == kCmp) return x >= 0.0f ? y : z;
  else if constexpr (kOp == kMin) return x < y ? x : y;
  else if constexpr (kOp == kMax) return x > y ? x : y;
  else if constexpr (kOp == kSlt) return x < y ? 1.0f : 0.0f;
  else if constexpr (kOp == kSge) return x >= y ? 1.0f : 0.0f;
  else if constexpr (kOp == kFrc) return x - std::floor(x);
  else if constexpr (kOp == kAbs) return std::fabs(x);
  else return x > 0.0f ? 1.0f : (x < 0.0f ? -1.0f : 0.0f);  // sgn
}
// Counts the sources the arithmetic uses, not those in the token stream: sgn counts as 1 although
// three operands are parsed for it.
constexpr int EachSources(uint16_t op) {
  return op == kMov || op == kFrc || op == kAbs || op == kSgn ? 1 : op == kMad || op == kLrp || op == kCmp ? 3 : 2;
}

template <uint16_t kOp>
void EachLanes(const float* __restrict a, const float* __restrict b, const float* __restrict c, float* __restrict out) {
  // A move is a copy in registers: as a plain loop the compiler makes it a call to a string copy.
  if constexpr (kOp == kMov) CopyLanes(out, a);
  else
    for (int l = 0; l < kLanes; ++l) out[l] = EachOp<kOp>(a[l], b[l], c[l]);
}
template <uint16_t kOp>
void EachLanesSat(const float* __restrict a, const float* __restrict b, const float* __restrict c,
                  float* __restrict out) {
  // Kept apart from the unsaturated loop so that neither has to test for saturation in every lane.
  for (int l = 0; l < kLanes; ++l) out[l] = Saturate(EachOp<kOp>(a[l], b[l], c[l]));
}

template <uint16_t kOp>
inline __attribute__((always_inline)) void EachStepInLine(Machine& m, const Step& st) {
  // Known at compile time, so the branches on it vanish. Sources the operation lacks point at a,
  // which only gives them a valid address; their values are not used.
  constexpr int n = EachSources(kOp);
  alignas(16) float t[3][kLanes];
  // Take mov r0, r0.yxzw: writing x first would overwrite the value that y is about to read, so an
  // aliased step takes the path through v.
  if (st.nOut && !st.bAliased) {
    // Straight into the register written: no source reads it.
    float* pOut = m.outs[st.nOut - 1] + st.nOutOff;
    for (int i = 0; i < 4; ++i) {
      if (!((st.nMask >> i) & 1)) continue;
      const float* a = m.Lanes(st.src[0], i, t[0]);
      const float* b = n > 1 ? m.Lanes(st.src[1], i, t[1]) : a;
      const float* c = n > 2 ? m.Lanes(st.src[2], i, t[2]) : a;
      if (st.bSat) EachLanesSat<kOp>(a, b, c, pOut + i * kLanes);
      else EachLanes<kOp>(a, b, c, pOut + i * kLanes);
    }
    return;
  }
  Vec v;
  for (int i = 0; i < 4; ++i) {
    if (!((st.nMask >> i) & 1)) continue;
    const float* a = m.Lanes(st.src[0], i, t[0]);
    const float* b = n > 1 ? m.Lanes(st.src[1], i, t[1]) : a;
    const float* c = n > 2 ? m.Lanes(st.src[2], i, t[2]) : a;
    // Saturation is left to WriteStep on this path, which also covers depth writes.
    EachLanes<kOp>(a, b, c, v.c[i]);
  }
  m.WriteStep(st, v);
}
template <uint16_t kOp>
void EachStep(Machine& m, const Step& st) {
  EachStepInLine<kOp>(m, st);
}

// The instructions that give one number for all components, as the interpreter's.
template <uint16_t kOp>
void AllStep(Machine& m, const Step& st) {
  // The result of every lane is complete in s before anything is stored, so unlike the
  // per-component steps this one needs no test of bAliased.
  alignas(16) float t[3][4][kLanes];
  const float* a[4] = {};
  const float* b[4] = {};
  const float* c0 = nullptr;
  // The number of leading components the dot products read. It is 0 for the scalar instructions,
  // which read w alone.
  const int nA = kOp == kDp4 ? 4 : kOp == kDp3 ? 3 : kOp == kDp2Add ? 2 : 0;
  for (int i = 0; i < nA; ++i) a[i] = m.Lanes(st.src[0], i, t[0][i]), b[i] = m.Lanes(st.src[1], i, t[1][i]);
  if constexpr (kOp == kDp2Add) c0 = m.Lanes(st.src[2], 0, t[2][0]);
  if constexpr (nA == 0) {
    a[3] = m.Lanes(st.src[0], 3, t[0][3]);
    if constexpr (kOp == kPow) b[3] = m.Lanes(st.src[1], 3, t[1][3]);
  }
  alignas(16) float s[kLanes];
  for (int l = 0; l < kLanes; ++l) {
    if constexpr (kOp == kDp3) s[l] = a[0][l] * b[0][l] + a[1][l] * b[1][l] + a[2][l] * b[2][l];
    else if constexpr (kOp == kDp4) s[l] = a[0][l] * b[0][l] + a[1][l] * b[1][l] + a[2][l] * b[2][l] + a[3][l] * b[3][l];
    else if constexpr (kOp == kDp2Add) s[l] = a[0][l] * b[0][l] + a[1][l] * b[1][l] + c0[l];
    else if constexpr (kOp == kRcp) s[l] = a[3][l] == 0.0f ? INFINITY : 1.0f / a[3][l];
    else if constexpr (kOp == kRsq) s[l] = a[3][l] == 0.0f ? INFINITY : 1.0f / std::sqrt(std::fabs(a[3][l]));
    else if constexpr (kOp == kExp) s[l] = std::exp2(a[3][l]);
    else if constexpr (kOp == kLog) s[l] = a[3][l] == 0.0f ? -INFINITY : std::log2(std::fabs(a[3][l]));
    else s[l] = std::pow(std::fabs(a[3][l]), b[3][l]);  // pow
  }
  if (st.nOut) {
    // Every source is read before the write.
    float* pOut = m.outs[st.nOut - 1] + st.nOutOff;
    if (st.bSat)
      for (int l = 0; l < kLanes; ++l) s[l] = Saturate(s[l]);
    for (int i = 0; i < 4; ++i)
      if ((st.nMask >> i) & 1) std::memcpy(pOut + i * kLanes, s, sizeof(s));
    return;
  }
  Vec v;
  for (int i = 0; i < 4; ++i)
    if ((st.nMask >> i) & 1) std::memcpy(v.c[i], s, sizeof(s));
  m.WriteStep(st, v);
}

// The matrix step with its shape fixed at compile time. It builds the result in v in every case:
// bAliased compares only the registers named in the instruction, and the destination could also be
// one of the later rows.
template <int kRows, int kCols>
void MatrixStep(Machine& m, const Step& st) {
  alignas(16) float ta[4][kLanes], tb[4][kLanes];
  const float* a[4];
  for (int c = 0; c < kCols; ++c) a[c] = m.Lanes(st.src[0], c, ta[c]);
  Vec v{};
  // Rows from st.nRows up lie outside their file and were not resolved, so their components keep
  // the 0 that v starts with.
  for (int row = 0; row < kRows && row < st.nRows; ++row) {
    const float* b[4];
    for (int c = 0; c < kCols; ++c) b[c] = m.Lanes(st.rows[row], c, tb[c]);
    float* out = v.c[row];
    for (int l = 0; l < kLanes; ++l) {
      float s = 0.0f;
      for (int c = 0; c < kCols; ++c) s += a[c][l] * b[c][l];
      out[l] = s;
    }
  }
  m.WriteStep(st, v);
}

// The steps one after another, the common ones in line (a switch rather than a call a step).
void Machine::ExecuteSteps() {
  for (const Step& st : prog.steps) {
    switch (st.nInLine) {
      case kInLineMovLanes: {
        // No test of aliasing is needed here, as Translate chooses this case only for steps
        // without it, and without saturation or modifier. The source swizzle is contained in the
        // offsets.
        float* pOut = outs[st.nOut - 1] + st.nOutOff;
        const float* pIn = lanes[st.src[0].nKind];
        for (int i = 0; i < 4; ++i)
          if ((st.nMask >> i) & 1) CopyLanes(pOut + i * kLanes, pIn + st.src[0].off[i]);
        break;
      }
      case kInLineMov: EachStepInLine<kMov>(*this, st); break;
      case kInLineAdd: EachStepInLine<kAdd>(*this, st); break;
      case kInLineMul: EachStepInLine<kMul>(*this, st); break;
      case kInLineMad: EachStepInLine<kMad>(*this, st); break;
      case kInLineTexLanes: {
        // Whole runs read straight into the register written; others, and reads the sampler has
        // no such form for, as the texture step does.
        const auto* pCoord = reinterpret_cast<const float(*)[kLanes]>(lanes[st.src[0].nKind] + st.src[0].off[0]);
        auto* pOut = reinterpret_cast<float(*)[kLanes]>(outs[st.nOut - 1] + st.nOutOff);
        if (nLanes != kLanes || !run.pSampler->SampleLanes(st.pIn->src[1].nNum, pCoord, kLanes, pOut))
          st.fn(*this, st);
        break;
      }
      default: st.fn(*this, st); break;
    }
  }
}

// The less common instructions reuse the interpreter's methods, which read the operands from the
// instruction again. Resolving those operands in Translate still serves to refuse files that steps
// do not read.
void AluStep(Machine& m, const Step& st) { m.Alu(*st.pIn, m.nAll); }
void TextureStep(Machine& m, const Step& st) { m.Texture(*st.pIn, m.nAll, true); }
void DerivativeStep(Machine& m, const Step& st) { m.Derivative(*st.pIn, m.nAll); }
void KillStep(Machine& m, const Step& st) { m.Kill(*st.pIn, m.nAll); }

// An operand of a step: the lanes of its register's components, or its value when the program
// defines it. False for the files a step does not read (aL, a0, p0).
bool Resolve(const ShaderProgram& p, const Src& src, uint16_t nNum, Operand* o) {
  o->nNum = nNum;
  o->nMod = src.nMod;
  std::memcpy(o->swz, src.swz, 4);
  switch (src.nType) {
    case kTemp: o->nKind = kLaneTemp; break;
    case kInput: o->nKind = kLaneInput; break;
    case kMisc: o->nKind = nNum == 0 ? kLanePos : kUniformFace; break;
    // A constant the program defines cannot be changed by a run, so its value is settled now; any
    // other must be fetched during the run.
    case kConst: o->nKind = p.defined[nNum] ? kUniformFixed : kUniformConst; break;
    case kConstInt: case kConstBool: o->nKind = kUniformFixed; break;
    default: return false;
  }
  for (int c = 0; c < 4; ++c) {
    // vPos has an array of its own with a single register, so its offsets start at 0.
    const uint32_t nReg = o->nKind == kLanePos ? 0u : nNum;
    o->off[c] = static_cast<uint16_t>((nReg * 4u + src.swz[c]) * kLanes);
    if (o->nKind != kUniformFixed) continue;
    float x;
    if (src.nType == kConst) x = p.defs[nNum][src.swz[c]];
    else if (src.nType == kConstInt) x = static_cast<float>(p.ints[nNum][src.swz[c]]);
    else x = p.bools[nNum] ? 1.0f : 0.0f;
    // Swizzle and modifier are worked in once: with c5 defined as (1, 2, 3, 4), the operand
    // -c5.wzyx stores -4, -3, -2, -1.
    o->val[c] = ModifyOne(src.nMod, x);
  }
  return true;
}

// The main program as steps when it has no flow control, predicate, relative index, a0 or p0
// (and so always ends within its budget); otherwise it stays with the interpreter alone.
void Translate(ShaderProgram* p) {
  // Each early return leaves bSteps false and drops the steps made so far, so a program is
  // translated completely or not at all. It must run after parsing, when definitions and code are
  // final.
  if (!p->sig.bWithinBudget) return;
  std::vector<Step> steps;
  steps.reserve(p->nMainEnd);
  for (uint32_t i = 0; i < p->nMainEnd; ++i) {
    const Instr& in = p->code[i];
    if (in.bPred || in.dst.bRel) return;
    Step st;
    st.pIn = &in;
    st.nMask = in.dst.nMask;
    st.bSat = in.dst.bSat;
    switch (in.nOp) {
      // A nop yields no step, so step numbers need not match instruction numbers.
      case kNop: continue;
      case kMov: st.fn = EachStep<kMov>; break;
      case kAdd: st.fn = EachStep<kAdd>; break;
      case kSub: st.fn = EachStep<kSub>; break;
      case kMul: st.fn = EachStep<kMul>; break;
      case kMad: st.fn = EachStep<kMad>; break;
      case kLrp: st.fn = EachStep<kLrp>; break;
      case kCmp: st.fn = EachStep<kCmp>; break;
      case kMin: st.fn = EachStep<kMin>; break;
      case kMax: st.fn = EachStep<kMax>; break;
      case kSlt: st.fn = EachStep<kSlt>; break;
      case kSge: st.fn = EachStep<kSge>; break;
      case kFrc: st.fn = EachStep<kFrc>; break;
      case kAbs: st.fn = EachStep<kAbs>; break;
      case kSgn: st.fn = EachStep<kSgn>; break;
      case kDp3: st.fn = AllStep<kDp3>; break;
      case kDp4: st.fn = AllStep<kDp4>; break;
      case kDp2Add: st.fn = AllStep<kDp2Add>; break;
      case kRcp: st.fn = AllStep<kRcp>; break;
      case kRsq: st.fn = AllStep<kRsq>; break;
      case kExp: case kExpp: st.fn = AllStep<kExp>; break;
      case kLog: case kLogp: st.fn = AllStep<kLog>; break;
      case kPow: st.fn = AllStep<kPow>; break;
      case kM4x4: st.fn = MatrixStep<4, 4>; break;
      case kM4x3: st.fn = MatrixStep<3, 4>; break;
      case kM3x4: st.fn = MatrixStep<4, 3>; break;
      case kM3x3: st.fn = MatrixStep<3, 3>; break;
      case kM3x2: st.fn = MatrixStep<2, 3>; break;
      case kLit: case kDst: case kCrs: case kNrm: case kSinCos: st.fn = AluStep; break;
      case kTex: case kTexLdl: case kTexLdd: st.fn = TextureStep; break;
      case kDsx: case kDsy: st.fn = DerivativeStep; break;
      case kTexKill: st.fn = KillStep; break;
      default: return;  // flow control, mova, setp
    }
    if (Info(in.nOp).nDst && in.nOp != kTexKill && in.dst.nType != kTemp && in.dst.nType != kOutput &&
        in.dst.nType != kColorOut && in.dst.nType != kDepthOut)
      return;
    for (int k = 0; k < in.nSrcs; ++k) {
      const Src& src = in.src[k];
      if (src.bRel) return;
      Operand unused;
      // A Step holds three sources and texldd has four. The fourth is resolved only to learn
      // whether its file is allowed.
      if (k >= 3) {  // texldd's second gradient, read by the texture step from its instruction
        if (!Resolve(*p, src, src.nNum, &unused)) return;  // aL, a0, p0: the interpreter's alone
        continue;
      }
      if (src.nType == kSampler) continue;  // read by the texture step from its instruction
      if (!Resolve(*p, src, src.nNum, &st.src[k])) return;  // aL, a0, p0
    }
    if (in.nOp >= kM4x4 && in.nOp <= kM3x2) {
      const Src& rows = in.src[1];
      // Stops at the end of the file, so nRows is the number of rows that exist: a matrix at r30
      // gets 2.
      for (uint32_t row = 0; row < 4 && rows.nNum + row < FileSize(rows.nType, p->bPixel); ++row) {
        // Rows of r#, v# and c# are the registers after the first; of other files, the first again.
        const bool bFile = rows.nType == kTemp || rows.nType == kInput || rows.nType == kConst;
        if (!Resolve(*p, rows, static_cast<uint16_t>(bFile ? rows.nNum + row : rows.nNum), &st.rows[row])) return;
        st.nRows = static_cast<uint8_t>(row + 1);
      }
    }
    if (in.dst.nType == kTemp || in.dst.nType == kOutput || in.dst.nType == kColorOut) {
      st.nOut = in.dst.nType == kTemp ? 1 : 2;
      // Counted in floats like Operand::off: with 16 lanes, r3 starts at 3 * 4 * 16 = 192.
      st.nOutOff = static_cast<uint16_t>(in.dst.nNum * 4 * kLanes);
      // Only temporaries can be both read and written, so the comparison is limited to them. Equal
      // numbers in different files, such as v1 and r1, do not count.
      for (int k = 0; k < std::min<int>(in.nSrcs, 3); ++k)
        st.bAliased |= in.dst.nType == kTemp && in.src[k].nType == kTemp && in.src[k].nNum == in.dst.nNum;
    }
    switch (in.nOp) {
      case kMov:
        // Nothing but a pure copy qualifies; a uniform source, a modifier, saturation or aliasing
        // goes to the general move.
        st.nInLine = st.nOut && !st.bAliased && !st.bSat && st.src[0].nKind <= kLanePos && !st.src[0].nMod
                       ? kInLineMovLanes
                       : kInLineMov;
        break;
      case kAdd: st.nInLine = kInLineAdd; break;
      case kMul: st.nInLine = kInLineMul; break;
      case kMad: st.nInLine = kInLineMad; break;
      case kTex: {
        const Src& c = in.src[0];
        const Src& smp = in.src[1];
        const bool bIdentity = [](const uint8_t* w) { return w[0] == 0 && w[1] == 1 && w[2] == 2 && w[3] == 3; }(c.swz) &&
                               [](const uint8_t* w) { return w[0] == 0 && w[1] == 1 && w[2] == 2 && w[3] == 3; }(smp.swz);
        // The sampler is to read the coordinate register and fill the destination without a step
        // between, so everything that would alter either is excluded: swizzles, modifier, partial
        // mask, saturation, projection, bias and sharing one register.
        if (p->bPixel && !(in.nCtrl & 3) && st.nOut && !st.bAliased && !st.bSat && st.nMask == 15 && bIdentity &&
            !c.nMod && (c.nType == kTemp || c.nType == kInput) && !(in.dst.nType == kTemp && c.nType == kTemp && c.nNum == in.dst.nNum))
          st.nInLine = kInLineTexLanes;
        break;
      }
      default: break;
    }
    steps.push_back(st);
  }
  // Without flow control every step runs, so the masks of all writes to oC0 can be joined: .xyz
  // gives 7, .w gives 8, together 15. A program that stays with the interpreter does not reach
  // this point.
  uint32_t nColour0 = 0;
  for (const Step& st : steps)
    if (st.pIn->nOp != kTexKill && st.pIn->dst.nType == kColorOut && st.pIn->dst.nNum == 0) nColour0 |= st.nMask;
  p->sig.bWritesColour0 = p->bPixel && nColour0 == 15;
  // Moving the vector leaves each pIn valid, since those point into code and not into steps.
  p->steps = std::move(steps);
  p->bSteps = true;
}

}  // namespace

std::shared_ptr<const ShaderProgram> ParseShader(const uint32_t* pCode, size_t nDwords, bool bPixel,
                                                 std::string* pError) {
  // A null result means failure, with the reason in pError if the caller passed one. The program
  // is returned as const, so runs can share it without altering it.
  if (!pCode) {
    if (pError) *pError = "no code";
    return nullptr;
  }
  auto prog = std::make_shared<ShaderProgram>();
  prog->bPixel = bPixel;
  Parser parser{pCode, nDwords, bPixel, pError, prog.get()};
  if (!parser.Run()) return nullptr;
  // Translation that does not succeed is no error: the program then runs in the interpreter.
  Translate(prog.get());
  return prog;
}

bool IsTranslated(const ShaderProgram& program) { return program.bSteps; }

void RunShader(const ShaderProgram& program, ShaderRun* pRun, int nLanes) {
  // At least one lane and at most kLanes, since masks and register rows are sized for that range;
  // a request for 0 lanes still runs one.
  nLanes = std::clamp(nLanes, 1, kLanes);
  // Results that runs accumulate or may set are reset here. Outputs and depth are not cleared, so
  // components the program does not write keep what the caller had in them.
  pRun->nKilled = 0;
  pRun->bBudgetHit = false;
  Machine m(program, *pRun, nLanes);
  if (program.bSteps) m.ExecuteSteps();
  else m.Execute();
}

// Runs the interpreter even for a translated program, with the same preparation as RunShader, so
// the results of both paths can be compared on equal input.
void InterpretShader(const ShaderProgram& program, ShaderRun* pRun, int nLanes) {
  nLanes = std::clamp(nLanes, 1, kLanes);
  pRun->nKilled = 0;
  pRun->bBudgetHit = false;
  Machine m(program, *pRun, nLanes);
  m.Execute();
}

}  // namespace refdev
