// Radio script sets: the line blobs of a mission package (items 21 to 24), their run-time line
// states, the talker table (item 25) and the condition interpreter that decides whether a line's
// conditions hold. Blobs come from packs: every record is checked against the item at load, a
// blob that fails leaves the set empty, and lines are decoded so nothing later reads the blob.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

class COrv7RadioManager;
class COrv7RadioObjContainer;
struct SRadioObj;
struct SRadioTrackedEntry;

// Little-endian unaligned loads; the caller keeps the four (two) bytes inside the buffer.
uint16_t RadioLoad16(const uint8_t* p);
uint32_t RadioLoad32(const uint8_t* p);

struct SRadioScriptHeader {
  uint16_t lineCount = 0;
  uint8_t talkerNameCount = 0;
  uint8_t priorityLineCount = 0;
  uint16_t damageTestCount = 0;
  uint16_t dfmTestCount = 0;
  uint16_t asmTestCount = 0;
  uint16_t relationTestCount = 0;
  uint8_t actorCount = 0;
  uint8_t groupCount = 0;
};

struct SRadioCondition {
  static constexpr size_t kSize = 16;
  uint8_t op = 255;
  int8_t combine = 0;  // 0 and -1 AND, 1 OR, 2 NOT, anything else inert
  uint8_t group = 0;   // 0..4
  uint32_t a = 0, b = 0, c = 0;
  int32_t IntA() const { return static_cast<int32_t>(a); }
  int32_t IntB() const { return static_cast<int32_t>(b); }
  int32_t IntC() const { return static_cast<int32_t>(c); }
  float FloatA() const;
  float FloatB() const;
  float FloatC() const;
};

struct SRadioLine {
  static constexpr size_t kFixedSize = 116;
  static constexpr uint16_t kNoLine = 0xFFFF;
  static constexpr uint8_t kNoGroup = 255;
  uint16_t index = 0;
  uint16_t priority = 0;
  uint16_t voiceCue = 0;
  uint8_t kind = 0;
  uint8_t subtitleMode = 0;
  uint8_t maxPlays = 0;
  uint8_t conditionCount = 0;
  uint8_t muteAllAtEnd = 0;
  uint8_t muteKind0 = 0;
  uint8_t muteKinds1and2 = 0;
  uint8_t muteKind2 = 0;
  uint8_t group = kNoGroup;
  uint8_t notScanned = 0;
  uint8_t variantClass = 0;
  uint8_t newChance[3] = {255, 255, 255};
  uint8_t noiseMode = 0;
  uint8_t noiseCue = 0;
  uint16_t waitCueFlag = 0;
  uint8_t important = 0;
  uint8_t channelPreference = 0;
  uint8_t stopMode = 0;
  uint8_t queueMode = 0;
  uint8_t maxRepeats = 255;
  uint8_t musicAtStart = 255;
  uint8_t musicAtEnd = 255;
  int8_t statusCode = -1;
  uint8_t statusSeconds = 0;
  uint8_t chance = 0;
  uint8_t playerChoice = 0;
  uint8_t volume = 0;
  uint8_t skipTalkerChecks = 0;
  uint8_t ownTalkerMode = 0;
  uint8_t vibration = 255;
  uint8_t tag = 0;
  uint16_t nextLine = kNoLine;
  uint16_t cancelLine = kNoLine;
  uint16_t cancelGroup = kNoLine;
  uint16_t resetLine = kNoLine;
  uint32_t missionMask = 0;
  float preDelay = 0.0f;
  float postDelay = 0.0f;
  float maxWait = 0.0f;
  float minGapAfterEnd = 0.0f;
  float retryInterval = 0.0f;
  uint32_t startFlagKey = 0;
  int16_t startFlagValue = 0;
  uint32_t endFlagKey = 0;
  int16_t endFlagValue = 0;
  uint32_t name = 0;
  uint32_t speakerTextId = 0;
  uint32_t talker = 0;
  std::vector<SRadioCondition> conditions;  // conditionCount records, at least one

  // Kinds 3 and 5 and important lines let NOT records take part in their verdict.
  bool IsNegatable() const { return kind == 3 || kind == 5 || important != 0; }
};

struct SRadioLineState {
  float commitTime = 0.0f;
  float endTime = 0.0f;
  float gateTime = 0.0f;
  int32_t talkerText = 0;
  int32_t talkerTextAlt = 0;
  uint16_t preCue = 0;
  uint16_t flagIndexCache = 0xFFFF;
  uint8_t playCount = 0;
  uint8_t queuedCount = 0;
  uint8_t nodeIndex = 0;
  uint8_t playerKind = 0;
  uint8_t finished = 0;
  uint8_t playing = 0;
  uint8_t phase = 0;
  uint8_t repeatCount = 0;
  uint8_t setNumber = 0;
  uint8_t senderSlot = 0;
  uint8_t skipDropOnce = 0;
  uint8_t requestMode = 0;

  // Every field 0 but the flag cache (none); the set number is kept.
  void FullReset();
  // What another line's reset asks: the play fields; the times, queue node, player and set kept.
  void PlayReset();
};

class COrv7RadioScriptSet {
public:
  static constexpr int32_t kTables = 9;
  static constexpr int32_t kGroups = 5;  // condition groups of a line
  static constexpr size_t kHeaderSize = 24;
  static constexpr size_t kMaxCandidates = 64;  // lines a variant group's candidate list holds
  // Record sizes of tables 3..7 (table 3's is its fixed part).
  static constexpr size_t kDamageTestSize = 8, kDfmTestSize = 48, kAsmTestSize = 24,
                          kRelationTestSize = 12, kActorSize = 12;

  explicit COrv7RadioScriptSet(uint8_t uSetIndex = 0) : m_uSetIndex(uSetIndex) {}

  // Binds the set to a blob of nSize bytes after checking every record against it. A failing
  // blob (or none) leaves the set empty and returns false. The blob is not owned; it must outlive
  // the set's use of tables 1..8.
  bool Load(const uint8_t* pBlob, size_t nSize);
  void Release();
  // Fully resets every line state committed in the given phase or later; empties the candidates.
  void ResetStates(uint8_t uPhase);

  bool IsLoaded() const { return m_pBlob != nullptr; }
  uint8_t SetIndex() const { return m_uSetIndex; }
  const SRadioScriptHeader& Header() const { return m_header; }
  uint32_t LineCount() const { return m_header.lineCount; }
  uint32_t TableCount(int32_t nTable) const;
  // Null for an index out of range.
  const SRadioLine* Line(uint32_t i) const { return i < m_lines.size() ? &m_lines[i] : nullptr; }
  SRadioLineState* State(uint32_t i);
  // Record i of table 1..8 (checked at load to lie whole inside the blob); null out of range.
  const uint8_t* Record(int32_t nTable, uint32_t i) const;
  // Bytes from a record to the end of the blob (0 for null).
  size_t RecordSpan(const uint8_t* pRecord) const;
  // Members of group g (table 8), decoded at load; empty out of range.
  const std::vector<uint16_t>& GroupMembers(uint32_t g) const;
  // The candidate list of group g; null out of range.
  std::vector<uint16_t>* Candidates(uint32_t g);

private:
  bool Check(const uint8_t* pBlob, size_t nSize);

  const uint8_t* m_pBlob = nullptr;
  size_t m_nSize = 0;
  SRadioScriptHeader m_header;
  uint32_t m_auTableStart[kTables] = {};  // blob offsets of the nine offset tables
  std::vector<SRadioLine> m_lines;
  std::vector<SRadioLineState> m_states;
  std::vector<std::vector<uint16_t>> m_groups;
  std::vector<std::vector<uint16_t>> m_candidates;
  uint8_t m_uSetIndex;
};

struct SRadioTalkerEntry {
  int32_t textKey = 0;
  uint16_t nameCallCue = 0;
};

class COrv7RadioTalkerTable {
public:
  static constexpr size_t kEntrySize = 8;
  static constexpr size_t kRowEntries = 48;
  static constexpr size_t kRowSize = kEntrySize * kRowEntries;

  // Count word then whole rows of 48 entries; a trailing part row is not used. False (and empty)
  // for none or a blob shorter than the count word.
  bool Bind(const uint8_t* pBlob, size_t nSize);
  void Release() { *this = COrv7RadioTalkerTable(); }
  uint32_t Count() const { return m_uCount; }
  uint32_t RowCount() const { return m_uRows; }
  // The entry of a talker in row and column; false when the column is at or above the count or
  // above 15, the row is outside the table, or the player's key asks a variant other than 0, 1.
  bool Find(uint32_t uRow, uint32_t uColumn, uint32_t uTalker, uint32_t uVariantFlag,
            SRadioTalkerEntry& out) const;

private:
  const uint8_t* m_pBlob = nullptr;
  uint32_t m_uCount = 0;
  uint32_t m_uRows = 0;
};

// One evaluation of one line's conditions; built on the stack per line tried.
class COrv7RadioCondition {
public:
  COrv7RadioCondition(COrv7RadioManager* pManager, const COrv7RadioObjContainer* pContainer,
                      COrv7RadioScriptSet* pSet)
      : m_pManager(pManager), m_pContainer(pContainer), m_pSet(pSet) {}

  bool Evaluate(const SRadioLine& line, SRadioLineState& state, const COrv7RadioTalkerTable* pTalkers);
  // False as soon as one NOT record of the line holds.
  bool CheckExclusions(const SRadioLine& line, SRadioLineState& state,
                       const COrv7RadioTalkerTable* pTalkers);
  void EvaluateOne(const SRadioCondition& cond);

  // The line's subject: for a kind-5 line the object of the manager's query slot, else the
  // player; -1 none.
  int32_t GetSubject() const;
  // Online, the subject's player record names the talker texts of the line's voice.
  void SetSubject(int32_t nObject);
  // 1 same team as the subject, 0x80000000 neutral, else 2.
  uint32_t GetTeamRelation(const SRadioObj& o) const;
  bool PassesTeamFilter(const SRadioObj& o, uint32_t uFilter) const;
  bool PassesClassFilter(const SRadioObj* pObj, uint32_t uFilter) const;
  // A relation between two actors (-1 none) from their recent events; wc the weapon class filter,
  // sc and oc the class filters of the subject and the object actor.
  bool RadioRelation(uint32_t uKind, uint32_t uWc, int32_t nSubject, uint32_t uSc, int32_t nObject, uint32_t uOc);
  // S targets O (or, without O, has a target): a player by its lock-on (an ASM container by its
  // target and its DFM player's ASM condition), another object by its target.
  bool Targets(const SRadioObj& s, const SRadioObj* pO) const;
  // Entry n of the container when it is bound; null otherwise.
  const SRadioTrackedEntry* Actor(int32_t n) const;
  // The object of actor n when it is an object entry with an object.
  bool ActorObj(int32_t n, SRadioObj* pOut) const;

  int32_t Result() const { return m_nResult; }
  int32_t LastOp() const { return m_nLastOp; }

  COrv7RadioManager* m_pManager;
  const COrv7RadioObjContainer* m_pContainer;
  COrv7RadioScriptSet* m_pSet;
  uint8_t m_uLineKind = 6;
  const SRadioLine* m_pLine = nullptr;
  SRadioLineState* m_pState = nullptr;
  const COrv7RadioTalkerTable* m_pTalkers = nullptr;
  const SRadioCondition* m_pCurrent = nullptr;
  int32_t m_nResult = 0;
  uint8_t m_auGroupResult[COrv7RadioScriptSet::kGroups] = {1, 1, 1, 1, 1};
  int8_t m_anGroupKind[COrv7RadioScriptSet::kGroups] = {-1, -1, -1, -1, -1};
  int32_t m_nLastOp = -1;
};
