/*
 * Checks the vector, quaternion and matrix arithmetic against values worked out by hand, with the
 * fourth lane, pad, treated as part of the result. Vector results go through ExpectVec, so a stray
 * value in pad fails a case even when x, y and z are right. Later tests chain the pieces: a
 * quaternion becomes a transform, and the transform turns an inertia tensor into world axes. The
 * tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "physics/rigid/PhysicsMath.h"

using namespace physics;

namespace {

// The tolerance is absolute, and a NaN lane fails EXPECT_NEAR, so results expected to be NaN are
// tested with isnan instead.
void ExpectVec(const Vector3& v, float x, float y, float z, float w, float eps = 1e-6f) {
    EXPECT_NEAR(v.x, x, eps);
    EXPECT_NEAR(v.y, y, eps);
    EXPECT_NEAR(v.z, z, eps);
    EXPECT_NEAR(v.pad, w, eps);
}

}  // namespace

TEST(PhysicsMath, VectorNormalise) {
    struct Case {
        Vector3 in;
        // The fourth number is the expected pad. (3, 0, 4) has length 5 and becomes (0.6, 0, 0.8),
        // while the 7 is cleared to 0 and not scaled to 1.4.
        Vector3 out;
    } cases[] = {
        {Vector3(3, 0, 4, 7), Vector3(0.6f, 0, 0.8f, 0)},
        {Vector3(0, -2, 0, 0), Vector3(0, -1, 0, 0)},
        {Vector3(1e-9f, 0, 0, 5), Vector3(1e-9f, 0, 0, 5)},  // at or below 1e-8: unchanged, lane too
        {Vector3(0, 0, 0, 0), Vector3(0, 0, 0, 0)},
    };
    for (const Case& c : cases) {
        Vector3 v = c.in;
        v.normalise();
        ExpectVec(v, c.out.x, c.out.y, c.out.z, c.out.pad);
    }
    // Unlike a tiny vector, which is kept, a huge one turns into NaN in x, y and z, so callers
    // cannot take a normalised vector to be finite.
    Vector3 huge(3e38f, 3e38f, 0);  // squared length overflows
    huge.normalise();
    EXPECT_TRUE(std::isnan(huge.x) && std::isnan(huge.y) && std::isnan(huge.z));
    EXPECT_EQ(huge.pad, 0.0f);
}

TEST(PhysicsMath, VectorOperationsClearTheFourthLane) {
    Vector3 a(1, 2, 3, 9), b(4, 5, 6, 9);
    ExpectVec(a + b, 5, 7, 9, 0);
    ExpectVec(a - b, -3, -3, -3, 0);
    ExpectVec(a * 2.0f, 2, 4, 6, 0);
    // The cross product in this operand order: 2*6 - 3*5 = -3, 3*4 - 1*6 = 6, 1*5 - 2*4 = -3.
    ExpectVec(a % b, -3, 6, -3, 0);
    ExpectVec(a % a, 0, 0, 0, 0);
    // 4 + 10 + 18 = 32; the two 9s in the fourth lanes must not add their 81.
    EXPECT_FLOAT_EQ(a * b, 32.0f);
    ExpectVec(-a, -1, -2, -3, -9);  // negation flips all four lanes
    // Lanes with a negative selector come out negated; pad passes through as 9, so this operation
    // does not clear it either.
    ExpectVec(signSelect(a, Vector3(-1, 1, -1, 1)), -1, 2, -3, 9);
    Vector3 c = a;
    c.addScaledVector(b, 0.5f);
    ExpectVec(c, 3, 4.5f, 6, 0);
    c = a;
    c.scale(b);
    ExpectVec(c, 4, 10, 18, 0);
    // The length is 5, so the vector is scaled by 10 / 5 = 2.
    ExpectVec(normalisedTimes(Vector3(0, 3, 4), 10.0f), 0, 6, 8, 0);
}

TEST(PhysicsMath, QuaternionNormalise) {
    struct Case {
        Quaternion in;
        Quaternion out;
    } cases[] = {
        {Quaternion(0, 0, 0, 0), Quaternion(0, 0, 0, 0)},  // stays zero, not the identity
        {Quaternion(0, 0, 0, 2), Quaternion(0, 0, 0, 1)},
        {Quaternion(1, 1, 1, 1), Quaternion(0.5f, 0.5f, 0.5f, 0.5f)},
    };
    for (const Case& c : cases) {
        Quaternion q = c.in;
        q.normalise();
        EXPECT_FLOAT_EQ(q.x, c.out.x);
        EXPECT_FLOAT_EQ(q.y, c.out.y);
        EXPECT_FLOAT_EQ(q.z, c.out.z);
        EXPECT_FLOAT_EQ(q.w, c.out.w);
    }
    Quaternion inf(INFINITY, 0, 0, 1);
    inf.normalise();
    EXPECT_TRUE(std::isnan(inf.x) && std::isnan(inf.w));

    // The transform built from a zero quaternion is the identity rotation.
    Matrix4 m;
    calculateTransformMatrix(&m, Vector3(1, 2, 3), Quaternion(0, 0, 0, 0));
    ExpectVec(m.row[0], 1, 0, 0, 0);
    ExpectVec(m.row[1], 0, 1, 0, 0);
    ExpectVec(m.row[2], 0, 0, 1, 0);
    // The translation sits in the last row with 1 in its pad, the layout that row vectors need.
    ExpectVec(m.row[3], 1, 2, 3, 1);
}

TEST(PhysicsMath, QuaternionProductOrder) {
    const Quaternion i(1, 0, 0, 0), j(0, 1, 0, 0), k(0, 0, 1, 0), one(0, 0, 0, 1);
    struct Case {
        Quaternion a, b, product;
    } cases[] = {
        {i, j, k},
        {j, i, Quaternion(0, 0, -1, 0)},
        {j, k, i},
        {k, i, j},
        {i, i, Quaternion(0, 0, 0, -1)},
        {one, k, k},
    };
    // Swapped factors would show in the first two rows: i times j is k, but j times i is -k.
    for (const Case& c : cases) {
        Quaternion q = c.a;
        q *= c.b;
        EXPECT_FLOAT_EQ(q.x, c.product.x);
        EXPECT_FLOAT_EQ(q.y, c.product.y);
        EXPECT_FLOAT_EQ(q.z, c.product.z);
        EXPECT_FLOAT_EQ(q.w, c.product.w);
    }
}

TEST(PhysicsMath, QuaternionRotatesRowVectors) {
    // 90 degrees about z takes x to y.
    const float h = std::sqrt(0.5f);
    // A quaternion holds half the angle: the sine and cosine of 45 degrees are both sqrt(0.5).
    Quaternion q(0, 0, h, h);
    ExpectVec(rotateByQuaternion(Vector3(1, 0, 0), q), 0, 1, 0, 1, 1e-6f);
    // The rotation comes first, giving (0, 1, 0), and the offset of 5 is added after it.
    ExpectVec(pointFromPose(Vector3(1, 0, 0), q, Vector3(5, 0, 0)), 5, 1, 0, 1, 1e-6f);
    Matrix4 m;
    calculateTransformMatrix(&m, Vector3(5, 0, 0), q);
    // The inverse undoes the steps in reverse: subtracting the translation leaves (0, 1, 0), which
    // turns back to (1, 0, 0).
    ExpectVec(m.transformInverse(Vector3(5, 1, 0)), 1, 0, 0, 0, 1e-6f);
    ExpectVec(m.transformDirection(Vector3(0, 1, 0)), -1, 0, 0, 0, 1e-6f);
}

TEST(PhysicsMath, Matrix3Inverse) {
    Matrix3 m;
    m.setComponents(Vector3(2, 0, 0), Vector3(0, 4, 0), Vector3(1, 0, 1));
    Matrix3 inv = m.inverse();
    Matrix3 p = m * inv;
    for (unsigned r = 0; r < 3; ++r)
        for (unsigned c = 0; c < 3; ++c) EXPECT_NEAR(p.row[r][c], r == c ? 1.0f : 0.0f, 1e-6f);

    Matrix3 singular;
    // The second row is twice the first, so the determinant is 0 and no inverse exists.
    singular.setComponents(Vector3(1, 2, 3), Vector3(2, 4, 6), Vector3(0, 0, 1));
    Matrix3 kept = m;
    // The two forms differ on a singular matrix: setInverse leaves its target as it was, while
    // inverse returns zero in all four rows.
    kept.setInverse(singular);
    for (unsigned r = 0; r < 3; ++r) ExpectVec(kept.row[r], m.row[r].x, m.row[r].y, m.row[r].z, m.row[r].pad);
    Matrix3 zero = singular.inverse();
    for (unsigned r = 0; r < 4; ++r) ExpectVec(zero.row[r], 0, 0, 0, 0);
}

TEST(PhysicsMath, SkewSymmetricIsTheCrossProduct) {
    Vector3 s(1, -2, 3), v(0.5f, 4, -1);
    Matrix3 m;
    m.setSkewSymmetric(s);
    // Both sides give (-10, 2.5, 5); v % s would have the opposite signs.
    Vector3 a = m.transform(v), b = s % v;
    ExpectVec(a, b.x, b.y, b.z, 0);
}

TEST(PhysicsMath, InertiaTensorInWorldAxes) {
    const float h = std::sqrt(0.5f);
    Matrix4 rot;
    calculateTransformMatrix(&rot, Vector3(), Quaternion(0, 0, h, h));
    Matrix3 inv;
    inv.setDiagonal(1, 2, 3);
    Matrix3 world;
    transformInertiaTensor(&world, rot, inv);
    // A quarter turn about z swaps the x and y entries, so the diagonal (1, 2, 3) becomes (2, 1,
    // 3).
    EXPECT_NEAR(world.row[0].x, 2, 1e-6f);
    EXPECT_NEAR(world.row[1].y, 1, 1e-6f);
    EXPECT_NEAR(world.row[2].z, 3, 1e-6f);
    EXPECT_NEAR(world.row[0].y, 0, 1e-6f);
    EXPECT_EQ(world.row[3].pad, 1.0f);
}

TEST(PhysicsMath, Matrix3ProductsSumEachLaneInRowOrder) {
    // Results must not depend on how the lanes are computed: each lane is the sum, left to right,
    // of the row-weighted terms, to the bit. Rows 0 and 1 cancel: summed in another order, the small
    // terms after them are lost.
    Matrix3 big, ones;
    // Floats near 1e8 are 8 apart, so adding 1 to -1e8 before the large terms cancel would lose it
    // and give 0 in place of 1.
    big.row[0] = Vector3(1e8f, 3e7f, 1e8f, 2e8f);
    big.row[1] = Vector3(-1e8f, -3e7f, -1e8f, -2e8f);
    big.row[2] = Vector3(1.0f, 0.5f, 3.0f, 1.0f);
    big.row[3] = Vector3(1.0f, 2.0f, 0.25f, 1.0f);
    for (Vector3& r : ones.row) r = Vector3(1.0f, 1.0f, 1.0f, 1.0f);
    auto lane = [](const Vector3& v, int i) { return i == 0 ? v.x : i == 1 ? v.y : i == 2 ? v.z : v.pad; };
    const Vector3 t = big.transform(Vector3(1.0f, 1.0f, 1.0f));
    for (int i = 0; i < 4; ++i) {
        const float want = lane(big.row[0], i) + lane(big.row[1], i) + lane(big.row[2], i);
        EXPECT_EQ(lane(t, i), want) << "transform lane " << i;
    }
    // Pins the sum to a literal as well, so the test also fails if the expected value above lost
    // its small term.
    EXPECT_EQ(t.x, 1.0f);
    struct Case {
        const char* what;
        Matrix3 left, right;
        bool self;  // the right factor is the left one itself
    };
    const Case cases[] = {{"ones by big", ones, big, false}, {"big by itself", big, big, true}};
    for (const Case& c : cases) {
        Matrix3 p = c.left;
        // When p is its own right factor, multiply must not read a row it has already overwritten.
        // The expected values come from the copies in c, which stay unchanged.
        p.multiply(c.self ? p : c.right);
        for (int r = 0; r < 4; ++r)
            for (int i = 0; i < 4; ++i) {
                const Vector3& a = c.left.row[r];
                const float want = a.x * lane(c.right.row[0], i) + a.y * lane(c.right.row[1], i) +
                                   a.z * lane(c.right.row[2], i) + a.pad * lane(c.right.row[3], i);
                EXPECT_EQ(lane(p.row[r], i), want) << c.what << ", row " << r << " lane " << i;
            }
    }
    EXPECT_EQ(ones.transform(Vector3()).x, 0.0f);
}
