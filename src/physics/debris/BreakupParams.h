// The destruction tuning table: seven records of 63 32-bit words, one per actor type byte, with
// the break-blast tuning values loaded beside it.
#pragma once

#include <cstddef>
#include <cstdint>

class BreakupParams {
public:
    static constexpr int32_t kRecords = 7;
    static constexpr int32_t kWords = 63;
    static constexpr size_t kRecordBytes = kWords * 4;

    // Words read by the break-up.
    enum Word : int32_t {
        kHeliDuration = 2,
        kRollTime = 3,
        kRollRange = 8,
        kRollBase = 9,
        kPushAAngle = 10,
        kPushADuration = 11,
        kPushBAngle = 12,
        kPushBLongest = 13,
        kMainLinearDamping = 14,
        kMainVelocityScale = 15,
        kPitchBase = 16,
        kPitchRange = 17,
        kPitchTime = 18,
        kYawRange = 20,
        kYawTime = 21,
        kLift = 23,
        kLiftDuration = 24,
        kRow0 = 28,  // rows 0..3 of four words: linear damping, inertia scale, velocity scale, angular damping
        kHangLifeBase = 44,
        kHangLifeExtra = 45,
        kChanceDivisor = 46,  // int32
    };

    BreakupParams() { SetDefaults(); }

    // The built-in values in every record and the break-blast defaults (strength 50, radius and
    // duration factors 1).
    void SetDefaults();
    // Whole records from the start of a resource of nSize bytes (little-endian words) over the
    // defaults; a partial record at the end is not read. The number of records read.
    int32_t LoadRecords(const void* pData, size_t nSize);

    // The record of an actor type byte; a type above 6 uses record 0.
    static int32_t RecordOf(uint32_t uType) { return uType < static_cast<uint32_t>(kRecords) ? static_cast<int32_t>(uType) : 0; }
    float Float(uint32_t uType, int32_t nWord) const;
    int32_t Int(uint32_t uType, int32_t nWord) const;
    uint32_t Raw(uint32_t uType, int32_t nWord) const;
    void SetFloat(uint32_t uType, int32_t nWord, float f);
    void SetInt(uint32_t uType, int32_t nWord, int32_t n);
    // Row n (0..3) of a record: four floats at word 28 + 4n.
    const float* GetRow(uint32_t uType, int32_t n) const;
    // Row 1 for part kinds 237, 238 and 244, row 2 for 243, 245 and 246, else row 0.
    static int32_t RowOfPartKind(int32_t nKind);
    const float* GetRowByPartKind(uint32_t uType, int32_t nKind) const { return GetRow(uType, RowOfPartKind(nKind)); }

    float breakBlastStrength = 50.0f;
    float breakBlastRadius = 1.0f;
    float breakBlastDuration = 1.0f;

private:
    union Word32 {
        float f;
        int32_t n;
        uint32_t u;
    };
    Word32 m_aWords[kRecords][kWords];
};

// The table the debris manager reads.
BreakupParams& GetBreakupParams();
