/*
 * Chooses what a crash breaks off, reads part boxes out of raw shape records, and supplies the
 * ownership and row-matrix helpers for detached parts. PartBoxDataFromModel finds the records in a
 * bound model and feeds ReadPartBox, which validates them. CrashKindOp only returns a choice and
 * changes nothing.
 */
#include "physics/debris/Breakup.h"

#include <cmath>
#include <cstring>

#include "physics/collision/CollisionModel.h"
#include "physics/debris/ForceGenerator.h"

namespace breakup {

bool PartFilterSmallParts(int32_t k) {
    return k == 3 || k == 4 || k == 5 || k == 6 || k == 10 || k == 11 || k == 239 || k == 240;
}
bool PartFilterKinds5And6(int32_t k) { return k == 5 || k == 6; }
bool PartFilterAllButMain(int32_t k) { return k != 244 && k != 276 && k != 306; }
bool PartFilterGroundSpared(int32_t k) {
    // 276 passes here although PartFilterAllButMain rejects it.
    return PartFilterSmallParts(k) || k == 245 || k == 246 || k == 276;
}

CrashOp CrashKindOp(int32_t nCrashKind, int32_t nStage, bool bCrashBit7) {
    const bool broken = nStage >= 1;
    if (nCrashKind < 0) {
        // Stage 6 is tested first because it also counts as broken and would otherwise give
        // kRandomSmall.
        if (nStage == 6) return CrashOp::kSchedule;
        return broken ? CrashOp::kRandomSmall : CrashOp::kNothing;
    }
    switch (nCrashKind) {
        case 1:
            if (nStage == 6) return CrashOp::kSchedule;
            // Only stage 5 or one above 6 gets here; stages 1 to 4 fall through to kinds 5 and 6.
            if (nStage > 4) return CrashOp::kRandomAllButMain;
            return broken ? CrashOp::kAllKinds5And6 : CrashOp::kNothing;
        case 3:
            // Stage 6 has no special case for this kind: any stage from 1 up breaks everything.
            return broken ? CrashOp::kMainSidesAll : CrashOp::kNothing;
        case 7:
        case 11:
            return CrashOp::kNothing;
        case 14:
            return broken ? CrashOp::kSchedule : CrashOp::kNothing;
        case 2: case 4: case 5: case 6: case 8: case 9:
            if (nStage == 6) return CrashOp::kSchedule;
            return broken && bCrashBit7 ? CrashOp::kAllSmall : CrashOp::kNothing;
        default:  // 0, 10, 12, 13, 15 and above
            if (nStage == 6) return CrashOp::kSchedule;
            return broken && bCrashBit7 ? CrashOp::kRandomSmall : CrashOp::kNothing;
    }
}

namespace {

float ReadFloat(const uint8_t* p) {
    // Assembling the bytes low first makes the read independent of the pointer's alignment and the
    // machine's byte order.
    uint32_t u = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
                 static_cast<uint32_t>(p[3]) << 24;
    float f;
    std::memcpy(&f, &u, sizeof f);
    return f;
}

// Centre at 0, half extents and quaternion at the given offsets.
bool ReadBoxRecord(const uint8_t* p, size_t size, size_t need, size_t extentAt, size_t quatAt, PartBox* out) {
    // need must reach past the quaternion's 16 bytes: 80 + 16 = 96 for the oriented box, 32 + 16 =
    // 48 for a sub-block.
    if (!p || size < need) return false;
    float v[11];
    for (int i = 0; i < 3; ++i) v[i] = ReadFloat(p + 4 * i);
    for (int i = 0; i < 3; ++i) v[3 + i] = ReadFloat(p + extentAt + 4 * i);
    for (int i = 0; i < 4; ++i) v[6 + i] = ReadFloat(p + quatAt + 4 * i);
    for (int i = 0; i < 10; ++i)
        if (!std::isfinite(v[i])) return false;
    for (int i = 3; i < 6; ++i)
        if (!(v[i] >= 0.001f)) return false;
    physics::Quaternion q(v[6], v[7], v[8], v[9]);
    const float len2 = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    // Finite components can still overflow when squared, so the length is checked again; a
    // near-zero one could not be normalised.
    if (!(len2 > 1e-12f) || !std::isfinite(len2)) return false;
    q.normalise();
    // out is written only after every check has passed, so a failed read leaves it untouched and
    // the caller can try another record.
    out->centre = physics::Vector3(v[0], v[1], v[2]);
    out->halfExtents = physics::Vector3(v[3], v[4], v[5]);
    out->rotation = q;
    return true;
}

}  // namespace

bool ReadPartBox(const PartBoxData& d, PartBox* out) {
    // An oriented shape never falls back to the sub-blocks; otherwise sub-block 1 wins and 0 is
    // tried only when 1 fails.
    if (d.oriented) return ReadBoxRecord(d.obb, d.obbSize, kObbBytes, 64, 80, out);
    return ReadBoxRecord(d.subBlock[1], d.subBlockSize[1], kSubBlockBytes, 16, 32, out) ||
           ReadBoxRecord(d.subBlock[0], d.subBlockSize[0], kSubBlockBytes, 16, 32, out);
}

bool PartBoxDataFromModel(const COrv7CollisionModel& model, uint32_t i, PartBoxData* out, COrv7CollisionObb* pObb) {
    *out = PartBoxData();
    const COrv7CollisionPart* part = model.IsBound() ? model.GetPart(i) : nullptr;
    if (!part || !pObb) return false;
    out->oriented = (part->GetFlags() & COrv7CollisionPart::kOriented) != 0;
    if (out->oriented) {
        // Still true without an oriented box: obb stays null, and ReadPartBox then returns false.
        if (!part->GetFirstObb(pObb)) return true;
        // The record points at the caller's pObb, which must outlive out; the sub-block pointers
        // below likewise point into the model's bytes.
        out->obb = reinterpret_cast<const uint8_t*>(pObb);
        out->obbSize = sizeof *pObb;
        return true;
    }
    const uint8_t* begin = model.Bytes();
    const int64_t size = model.GetSize();
    for (int n = 0; n < 2; ++n) {
        // Where GetSubBlock (n) points: after the 32-byte part record, at the sub-offset.
        const int64_t at = (part->Bytes() - begin) + 32 + static_cast<int64_t>(part->GetSubOffset(n));
        // The 64-bit sum cannot wrap, and the whole block must fit: in a 1000-byte model the last
        // accepted offset is 952.
        if (at < 0 || at + static_cast<int64_t>(kSubBlockBytes) > size) continue;
        out->subBlock[n] = begin + at;
        out->subBlockSize[n] = kSubBlockBytes;
    }
    return true;
}

const KeepAnchor* BreakupActor::FindKeep(int32_t attachIndex) const {
    for (const KeepAnchor& k : keep)
        if (k.attachIndex == attachIndex) return &k;
    return nullptr;
}

// Only the generator is owned; box, node, actor and the other pointers are left alone.
BreakupPart::~BreakupPart() { delete generator; }

BreakupEntry::BreakupEntry(BreakupActor* a, int32_t id, uint8_t autoRemoveFlag, BreakupPart* part)
    : actor(a), ownerId(id), autoRemove(autoRemoveFlag) {
    // The entry takes ownership of part, which must not be null and must not be deleted elsewhere.
    parts.push_back(part);
    mainIndex = part->attachIndex == 0 ? 0 : -1;
}

BreakupEntry::~BreakupEntry() {
    for (BreakupPart* p : parts) delete p;
}

// Each branch divides by four times a component known to be large, which keeps the divisor away
// from zero. A quarter turn about z has trace 1, so s is about 2.83 and z and w are both 0.707. A
// half turn about x has trace -1 and takes the second branch, where s = 4 and x = 1.
physics::Quaternion QuaternionFromRows(const physics::Matrix4& m) {
    const float m00 = m.row[0].x, m01 = m.row[0].y, m02 = m.row[0].z;
    const float m10 = m.row[1].x, m11 = m.row[1].y, m12 = m.row[1].z;
    const float m20 = m.row[2].x, m21 = m.row[2].y, m22 = m.row[2].z;
    // Rows are the rotated axes: row i = q applied to axis i.
    physics::Quaternion q;
    const float trace = m00 + m11 + m22;
    if (trace > 0.0f) {
        const float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = physics::Quaternion((m12 - m21) / s, (m20 - m02) / s, (m01 - m10) / s, 0.25f * s);
    } else if (m00 > m11 && m00 > m22) {
        const float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
        q = physics::Quaternion(0.25f * s, (m01 + m10) / s, (m20 + m02) / s, (m12 - m21) / s);
    } else if (m11 > m22) {
        const float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
        q = physics::Quaternion((m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m20 - m02) / s);
    } else {
        const float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
        q = physics::Quaternion((m20 + m02) / s, (m12 + m21) / s, 0.25f * s, (m01 - m10) / s);
    }
    q.normalise();
    return q;
}

physics::Matrix4 MultiplyRigid(const physics::Matrix4& a, const physics::Matrix4& b) {
    physics::Matrix4 r;
    for (int i = 0; i < 4; ++i) {
        // pad acts as the fourth column: 0 in rows 0 to 2 and 1 in row 3, so only row 3 picks up
        // b's translation. Moves of (1, 0, 0) and (0, 2, 0) combine to (1, 2, 0).
        const physics::Vector3& v = a.row[i];
        for (int j = 0; j < 4; ++j) {
            *r.row[i].element(j) = v.x * b.row[0][j] + v.y * b.row[1][j] + v.z * b.row[2][j] + v.pad * b.row[3][j];
        }
    }
    return r;
}

physics::Matrix4 InverseRigid(const physics::Matrix4& m) {
    physics::Matrix4 r;
    // The transpose inverts a pure rotation only; a scale of 2 would stay 2 instead of becoming
    // 0.5.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) *r.row[i].element(j) = m.row[j][i];
    const physics::Vector3 t = m.row[3];
    // Reads the rows just transposed, so it must follow that loop; without rotation, (1, 2, 3)
    // becomes (-1, -2, -3).
    for (int j = 0; j < 3; ++j)
        *r.row[3].element(j) = -(t.x * r.row[0][j] + t.y * r.row[1][j] + t.z * r.row[2][j]);
    // Sets the fourth column that MultiplyRigid relies on.
    r.row[0].pad = r.row[1].pad = r.row[2].pad = 0.0f;
    r.row[3].pad = 1.0f;
    return r;
}

}  // namespace breakup
