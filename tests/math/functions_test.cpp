// The maths functions' results: the documented examples, aliasing of outputs and inputs, and the
// guarded degenerate cases. They run through the public entry points on whatever set is bound.
#include <cmath>
#include <numbers>

#include "math_test_support.h"

namespace zolk::test {
namespace {

// Single-precision pi; the rotation and projection cases use kPi / 2 as a quarter turn.
constexpr float kPi = std::numbers::pi_v<float>;
// Default bound for ExpectNear, used where a call passes no tolerance, such as the vector
// normalise examples.
constexpr float kTolerance = 2e-6f;

// Compares two flattened records component by component, naming the failing index. The size check
// is an ASSERT, so a length mismatch returns from this helper before any indexing, but the calling
// test carries on.
void ExpectNear(const std::vector<float>& actual, const std::vector<float>& expected, float tolerance = kTolerance)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << "component " << i;
}

// --- Matrices -----------------------------------------------------------------------------------------

TEST(MatrixTest, InverseOfIdentityAndScaling)
{
    ZolkMatrix out, s;
    float det = 0;
    const ZolkMatrix id = Identity();
    // On success the inverse returns its output pointer; the identity's determinant must come back
    // exactly 1.
    ASSERT_EQ(ZolkMatrixInverse(&out, &det, &id), &out);
    EXPECT_EQ(det, 1.0f);
    // The SSE sets refine a reciprocal estimate, which may land one unit below 1.
    ExpectNear(Floats(out), Floats(id), 1.2e-7f);
    ZolkMatrixScaling(&s, 2, 4, 8);
    ASSERT_EQ(ZolkMatrixInverse(&out, &det, &s), &out);
    // The determinant of a diagonal scaling is the product of its diagonal: 2 * 4 * 8 * 1 = 64,
    // exactly representable.
    EXPECT_EQ(det, 64.0f);
    ZolkMatrix expected;
    ZolkMatrixScaling(&expected, 0.5f, 0.25f, 0.125f);
    // Inverting a scaling takes the reciprocal of each diagonal entry, so 2, 4, 8 become 0.5,
    // 0.25, 0.125.
    ExpectNear(Floats(out), Floats(expected), 1e-7f);
}

TEST(MatrixTest, InverseOfGeneralMatrixTimesItselfIsIdentity)
{
    // The sixteen values fill the matrix row by row; the matrix is invertible but has no special
    // structure, so m * inv must land near the identity.
    const ZolkMatrix m = {2, 1, 0, 0, 1, 3, 1, 0, 0, 1, 4, 1, 1, 2, 3, 1};
    ZolkMatrix inv, product;
    float det = 0;
    ASSERT_NE(ZolkMatrixInverse(&inv, &det, &m), nullptr);
    // The determinant written through the inverse's out-pointer must agree with the standalone
    // determinant call.
    EXPECT_NEAR(det, ZolkMatrixDeterminant(&m), 1e-5f);
    ZolkMatrixMultiply(&product, &m, &inv);
    ExpectNear(Floats(product), Floats(Identity()), 1e-5f);
    ZolkMatrix alias = m;
    // Inverts in place with a null determinant pointer; the result must be bit-identical to the
    // separate-output inverse, so the input has to be fully read before the output is written.
    ZolkMatrixInverse(&alias, nullptr, &alias);
    ExpectNear(Floats(alias), Floats(inv), 0.0f);
}

TEST(MatrixTest, SingularInverseLeavesOutputAndStoresZeroDeterminantOnPlain)
{
    // The second row is all zero, so the determinant is exactly 0.
    const ZolkMatrix zeroRow = {1, 2, 3, 4, 0, 0, 0, 0, 5, 6, 7, 8, 9, 1, 2, 3};
    ZolkMatrix out = Identity();
    // A singular input makes the inverse return null and leave the output untouched, which is why
    // out is preset to the identity.
    EXPECT_EQ(ZolkMatrixInverse(&out, nullptr, &zeroRow), nullptr);
    EXPECT_EQ(Floats(out), Floats(Identity()));
    EXPECT_EQ(ZolkMatrixDeterminant(&zeroRow), 0.0f);
}

TEST(MatrixTest, MultiplyWithEveryAliasingMatchesSeparateOutput)
{
    const ZolkMatrix a = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    const ZolkMatrix b = {2, 0, 1, 0, 0, 1, 0, 3, 1, 1, 1, 1, 0, 2, 0, 1};
    ZolkMatrix expected, square;
    ZolkMatrixMultiply(&expected, &a, &b);
    // Row 0 of a times column 0 of b: 2 + 0 + 3 + 0 = 5.
    EXPECT_EQ(expected.m[0][0], 1 * 2 + 2 * 0 + 3 * 1 + 4 * 0);
    // Row 3 of a times column 3 of b: 0 + 42 + 15 + 16 = 73.
    EXPECT_EQ(expected.m[3][3], 13 * 0 + 14 * 3 + 15 * 1 + 16 * 1);
    ZolkMatrixMultiply(&square, &a, &a);
    ZolkMatrix x = a;
    // Output aliasing the left operand, then the right one, then both must all match the
    // separate-output product exactly.
    ZolkMatrixMultiply(&x, &x, &b);
    EXPECT_EQ(Floats(x), Floats(expected));
    ZolkMatrix y = b;
    ZolkMatrixMultiply(&y, &a, &y);
    EXPECT_EQ(Floats(y), Floats(expected));
    ZolkMatrix z = a;
    ZolkMatrixMultiply(&z, &z, &z);
    EXPECT_EQ(Floats(z), Floats(square));

    ZolkMatrix t, tAlias = a;
    ZolkMatrixMultiplyTranspose(&t, &a, &b);
    ZolkMatrixMultiplyTranspose(&tAlias, &tAlias, &b);
    // MultiplyTranspose yields the transpose of a * b, so its [1][0] entry is the product's
    // [0][1].
    EXPECT_EQ(t.m[1][0], expected.m[0][1]);
    EXPECT_EQ(Floats(tAlias), Floats(t));
    ZolkMatrix tr = a;
    // An in-place transpose swaps across the diagonal: a's [3][0] = 13 moves to [0][3], and a's
    // [0][3] = 4 moves to [3][0].
    ZolkMatrixTranspose(&tr, &tr);
    EXPECT_EQ(tr.m[0][3], 13.0f);
    EXPECT_EQ(tr.m[3][0], 4.0f);
}

TEST(MatrixTest, RotationsMapAxesAsDocumented)
{
    ZolkMatrix m;
    ZolkVector4 out;
    const ZolkVector4 y = {0, 1, 0, 1};
    // Vectors are rows multiplied on the left of the matrix. A positive quarter turn about x takes
    // +y to +z, about y takes +z to +x, and about z takes +x to +y. The 1e-6 bound absorbs cos(pi
    // / 2) not being exactly zero in float.
    ZolkMatrixRotationX(&m, kPi / 2);
    ExpectNear(Floats(*ZolkVec4Transform(&out, &y, &m)), {0, 0, 1, 1}, 1e-6f);
    const ZolkVector4 z = {0, 0, 1, 1};
    ZolkMatrixRotationY(&m, kPi / 2);
    ExpectNear(Floats(*ZolkVec4Transform(&out, &z, &m)), {1, 0, 0, 1}, 1e-6f);
    const ZolkVector4 x = {1, 0, 0, 1};
    ZolkMatrixRotationZ(&m, kPi / 2);
    ExpectNear(Floats(*ZolkVec4Transform(&out, &x, &m)), {0, 1, 0, 1}, 1e-6f);

    ZolkMatrix axis, ry;
    const ZolkVector3 unnormalised = {0, 5, 0};
    // The axis {0, 5, 0} is not unit length, yet the result must equal RotationY, so the axis is
    // normalised before use.
    ZolkMatrixRotationAxis(&axis, &unnormalised, 0.7f);
    ZolkMatrixRotationY(&ry, 0.7f);
    ExpectNear(Floats(axis), Floats(ry), 1e-6f);
}

TEST(MatrixTest, YawPitchRollIsRollThenPitchThenYaw)
{
    const float yaw = 0.3f, pitch = -1.1f, roll = 2.0f;
    ZolkMatrix ypr, rz, rx, ry, product;
    ZolkMatrixRotationYawPitchRoll(&ypr, yaw, pitch, roll);
    ZolkMatrixRotationZ(&rz, roll);
    ZolkMatrixRotationX(&rx, pitch);
    ZolkMatrixRotationY(&ry, yaw);
    // With row vectors, rz * rx * ry applies roll first, then pitch, then yaw. The second multiply
    // reuses product as its left operand, which the aliasing case above permits.
    ZolkMatrixMultiply(&product, &rz, &rx);
    ZolkMatrixMultiply(&product, &product, &ry);
    ExpectNear(Floats(ypr), Floats(product), 2e-6f);
}

TEST(MatrixTest, TransformationScalingCentre)
{
    const ZolkVector3 centre = {1, 2, 3}, scaling = {2, 3, 4};
    ZolkMatrix m, s;
    // The slots here are, in order: scaling centre, scaling rotation, scaling, rotation centre,
    // rotation and translation. Only the centre and the scaling are set.
    ZolkMatrixTransformation(&m, &centre, nullptr, &scaling, nullptr, nullptr, nullptr);
    ZolkMatrixScaling(&s, 2, 3, 4);
    EXPECT_EQ(Floats(m), Floats(s));  // without a scaling rotation the centre is ignored

    // A unit quaternion with half-angle 0.4, i.e. a rotation of 0.8 radians about y.
    const ZolkQuaternion rotation = {0, std::sin(0.4f), 0, std::cos(0.4f)};
    ZolkMatrixTransformation(&m, &centre, &rotation, &scaling, nullptr, nullptr, nullptr);
    ZolkVector3 fixed;
    // With a scaling rotation present the scaling centre becomes a fixed point, so it maps back
    // onto itself.
    ZolkVec3TransformCoord(&fixed, &centre, &m);
    ExpectNear(Floats(fixed), Floats(centre), 1e-5f);

    const ZolkVector3 translation = {5, 6, 7}, pivot = {1, 0, 0};
    // Rotating about the pivot leaves the pivot in place, then the translation adds {5, 6, 7}: {1,
    // 0, 0} becomes {6, 6, 7}.
    ZolkMatrixTransformation(&m, nullptr, nullptr, nullptr, &pivot, &rotation, &translation);
    ZolkVector3 moved;
    ZolkVec3TransformCoord(&moved, &pivot, &m);
    ExpectNear(Floats(moved), {6, 6, 7}, 1e-5f);

    ZolkMatrix affine;
    // An affine transformation with scaling 1 and the same pivot, rotation and translation must
    // equal the general form built above.
    ZolkMatrixAffineTransformation(&affine, 1.0f, &pivot, &rotation, &translation);
    ExpectNear(Floats(affine), Floats(m), 1e-6f);
}

TEST(MatrixTest, ViewAndProjectionExamples)
{
    ZolkMatrix m;
    // fov pi/2 gives a y scale of cot(pi/4) = 1, aspect 1 gives an x scale of 1, zf/(zf-zn) = 2
    // and -zn*zf/(zf-zn) = -2.
    ZolkMatrixPerspectiveFovLH(&m, kPi / 2, 1, 1, 2);
    ExpectNear(Floats(m), {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 2, 1, 0, 0, -2, 0}, 1e-6f);
    // Aspect 2 halves the x scale to 0.5; the right-handed form negates the depth column, giving
    // -2 and -1.
    ZolkMatrixPerspectiveFovRH(&m, kPi / 2, 2, 1, 2);
    ExpectNear(Floats(m), {0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, -2, -1, 0, 0, -2, 0}, 1e-6f);

    const ZolkVector3 eye = {0, 0, -5}, at = {0, 0, 0}, up = {0, 1, 0};
    // The eye sits at z = -5 and looks down +z with y up, so the basis is the identity and only
    // the translation 5 appears, in [3][2], compared exactly.
    ZolkMatrixLookAtLH(&m, &eye, &at, &up);
    ZolkMatrix expected = Identity();
    expected.m[3][2] = 5;
    ExpectNear(Floats(m), Floats(expected), 0.0f);
    ZolkMatrixLookAtRH(&m, &eye, &at, &up);
    ZolkVector3 p;
    const ZolkVector3 origin = {0, 0, 0};
    // In the right-handed view the origin is 5 units ahead along -z.
    ExpectNear(Floats(*ZolkVec3TransformCoord(&p, &origin, &m)), {0, 0, -5}, 1e-6f);

    // Pairs a trace name with the matrix each builder writes and the sixteen values it must hold.
    struct Case {
        const char* name;
        ZolkMatrix m;
        std::vector<float> expected;
    };
    Case cases[] = {
        {"PerspectiveLH", {}, {1, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 1, 0, 0, -2, 0}},
        {"PerspectiveRH", {}, {1, 0, 0, 0, 0, 2, 0, 0, 0, 0, -2, -1, 0, 0, -2, 0}},
        {"PerspectiveOffCenterLH", {}, {1, 0, 0, 0, 0, 2, 0, 0, -1, -1, 2, 1, 0, 0, -2, 0}},
        {"PerspectiveOffCenterRH", {}, {1, 0, 0, 0, 0, 2, 0, 0, 1, 1, -2, -1, 0, 0, -2, 0}},
        {"OrthoLH", {}, {1, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 0, 0, 0, -1, 1}},
        {"OrthoRH", {}, {1, 0, 0, 0, 0, 2, 0, 0, 0, 0, -1, 0, 0, 0, -1, 1}},
        {"OrthoOffCenterLH", {}, {1, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 0, -1, -1, -1, 1}},
        {"OrthoOffCenterRH", {}, {1, 0, 0, 0, 0, 2, 0, 0, 0, 0, -1, 0, -1, -1, -1, 1}},
    };
    // w = 2, h = 1 (l = 0, r = 2, b = 0, t = 1), zn = 1, zf = 2.
    ZolkMatrixPerspectiveLH(&cases[0].m, 2, 1, 1, 2);
    // Derivations for the table: perspective has 2zn/w = 1, 2zn/h = 2, zf/(zf-zn) = 2 and -2.
    // Off-centre adds (l+r)/(l-r) = -1 and (t+b)/(b-t) = -1, both sign-flipped for RH. Ortho has
    // 2/w = 1, 2/h = 2, 1/(zf-zn) = 1 and zn/(zn-zf) = -1.
    ZolkMatrixPerspectiveRH(&cases[1].m, 2, 1, 1, 2);
    ZolkMatrixPerspectiveOffCenterLH(&cases[2].m, 0, 2, 0, 1, 1, 2);
    ZolkMatrixPerspectiveOffCenterRH(&cases[3].m, 0, 2, 0, 1, 1, 2);
    ZolkMatrixOrthoLH(&cases[4].m, 2, 1, 1, 2);
    ZolkMatrixOrthoRH(&cases[5].m, 2, 1, 1, 2);
    ZolkMatrixOrthoOffCenterLH(&cases[6].m, 0, 2, 0, 1, 1, 2);
    ZolkMatrixOrthoOffCenterRH(&cases[7].m, 0, 2, 0, 1, 1, 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Zero tolerance: each builder must reproduce these values exactly.
        ExpectNear(Floats(c.m), c.expected, 0.0f);
    }
}

TEST(MatrixTest, ShadowAndReflect)
{
    const ZolkPlane floor = {0, 2, 0, 0};  // y = 0, normal not unit
    const ZolkVector4 sun = {0, 1, 0, 0};  // straight down
    ZolkMatrix shadow;
    // The shadow of a point under light coming straight down onto y = 0 keeps x and z and flattens
    // y. The plane's normal of length 2 must give the same result as a unit one.
    ZolkMatrixShadow(&shadow, &sun, &floor);
    const ZolkVector3 p = {3, 5, 7};
    ZolkVector3 flat;
    ExpectNear(Floats(*ZolkVec3TransformCoord(&flat, &p, &shadow)), {3, 0, 7}, 1e-6f);

    const ZolkPlane mirror = {0, 0, 1, -1};  // z = 1
    ZolkMatrix reflect;
    ZolkMatrixReflect(&reflect, &mirror);
    ZolkVector3 image;
    // Reflecting in z = 1 sends z to 2 * 1 - z, so 7 becomes -5.
    ExpectNear(Floats(*ZolkVec3TransformCoord(&image, &p, &reflect)), {3, 5, -5}, 1e-6f);
}

// --- Quaternions --------------------------------------------------------------------------------------

TEST(QuaternionTest, ProductMatchesMatrixProduct)
{
    const ZolkVector3 xAxis = {1, 0, 0}, yAxis = {0, 1, 0};
    ZolkQuaternion qa, qb, q;
    ZolkQuaternionRotationAxis(&qa, &xAxis, 0.5f);
    ZolkQuaternionRotationAxis(&qb, &yAxis, -1.2f);
    // The quaternion product qa * qb must match the matrix product rx * ry in the same operand
    // order.
    ZolkQuaternionMultiply(&q, &qa, &qb);
    ZolkMatrix fromQ, rx, ry, product;
    ZolkMatrixRotationQuaternion(&fromQ, &q);
    ZolkMatrixRotationX(&rx, 0.5f);
    ZolkMatrixRotationY(&ry, -1.2f);
    ZolkMatrixMultiply(&product, &rx, &ry);
    ExpectNear(Floats(fromQ), Floats(product), 2e-6f);

    ZolkQuaternion alias = qa;
    // Aliasing either operand of the quaternion product must give bit-identical results.
    ZolkQuaternionMultiply(&alias, &alias, &qb);
    EXPECT_EQ(Floats(alias), Floats(q));
    alias = qb;
    ZolkQuaternionMultiply(&alias, &qa, &alias);
    EXPECT_EQ(Floats(alias), Floats(q));
}

TEST(QuaternionTest, SlerpTakesTheShortArcAndParallelInputs)
{
    // q is unit (0.36 + 0.64). -q is the same rotation, so halfway along the short arc is q
    // itself.
    const ZolkQuaternion q = {0.6f, 0, 0, 0.8f}, minus = -q;
    ZolkQuaternion out;
    ExpectNear(Floats(*ZolkQuaternionSlerp(&out, &q, &minus, 0.5f)), Floats(q), 1e-6f);
    // Identical endpoints must return q for any t, including t = 1.7 beyond the end, with no
    // blow-up from a zero arc.
    for (float t : {0.0f, 0.3f, 1.0f, 1.7f})
        ExpectNear(Floats(*ZolkQuaternionSlerp(&out, &q, &q, t)), Floats(q), 1.2e-7f);
    const ZolkQuaternion id = {0, 0, 0, 1}, turn = {0, 1, 0, 0};  // 180 degrees about y
    ZolkQuaternionSlerp(&out, &id, &turn, 0.5f);
    // Halfway through a half turn about y is a quarter turn: {0, sqrt(0.5), 0, sqrt(0.5)}.
    ExpectNear(Floats(out), {0, std::sqrt(0.5f), 0, std::sqrt(0.5f)}, 1e-6f);
}

TEST(QuaternionTest, InverseCases)
{
    struct Case {
        ZolkQuaternion in;
        std::vector<float> expected;
    };
    // The inverse is the conjugate over the squared norm, e.g. {0, 0, 0, 2} has norm 4 and gives w
    // = 0.5. The tiny and zero inputs must both come back all zero; every case inverts in place.
    const Case cases[] = {
        {{0, 0, 0, 2}, {0, 0, 0, 0.5f}},
        {{0.6f, 0, 0, 0.8f}, {-0.6f, 0, 0, 0.8f}},  // unit: the conjugate, not rescaled
        {{1e-10f, 0, 0, 0}, {0, 0, 0, 0}},
        {{0, 0, 0, 0}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        ZolkQuaternion out = c.in;
        ExpectNear(Floats(*ZolkQuaternionInverse(&out, &out)), c.expected, 0.0f);
    }
}

TEST(QuaternionTest, AxisAngleLnExpAndNormalise)
{
    // Both outputs are preset to 9 so the checks prove they are overwritten.
    ZolkVector3 axis = {9, 9, 9};
    float angle = 9;
    const ZolkQuaternion id = {0, 0, 0, 1}, zero = {0, 0, 0, 0};
    // The identity gives a zero axis and zero angle, while the zero quaternion gives the x axis;
    // null out-pointers must be accepted.
    ZolkQuaternionToAxisAngle(&id, &axis, &angle);
    EXPECT_EQ(Floats(axis), Floats(ZolkVector3{0, 0, 0}));
    EXPECT_EQ(angle, 0.0f);
    ZolkQuaternionToAxisAngle(&zero, &axis, &angle);
    EXPECT_EQ(Floats(axis), Floats(ZolkVector3{1, 0, 0}));
    EXPECT_EQ(angle, 0.0f);
    ZolkQuaternionToAxisAngle(&id, nullptr, nullptr);

    const ZolkVector3 zAxis = {0, 0, 2};
    ZolkQuaternion q;
    ZolkQuaternionRotationAxis(&q, &zAxis, 1.0f);
    ZolkQuaternionToAxisAngle(&q, &axis, &angle);
    EXPECT_NEAR(angle, 1.0f, 1e-6f);
    // The axis returned is the unnormalised vector part, so its z is sin(0.5), not 1.
    EXPECT_NEAR(axis.z, std::sin(0.5f), 1e-6f);

    ZolkQuaternion out;
    // ln of the identity is zero; exp of a quaternion with a zero vector part is the identity
    // whatever its w.
    EXPECT_EQ(Floats(*ZolkQuaternionLn(&out, &id)), Floats(zero));
    const ZolkQuaternion pure = {0, 0, 0, 5};
    EXPECT_EQ(Floats(*ZolkQuaternionExp(&out, &pure)), Floats(id));
    ZolkQuaternion round = q;
    ZolkQuaternionLn(&round, &round);
    // ln of a unit rotation of 1 radian about z is its half-angle times the axis, {0, 0, 0.5, 0};
    // exp in place restores q.
    ExpectNear(Floats(round), {0, 0, 0.5f, 0}, 1e-6f);
    ZolkQuaternionExp(&round, &round);
    ExpectNear(Floats(round), Floats(q), 1e-6f);

    const ZolkQuaternion big = {0, 3, 0, 4};
    // The length of {0, 3, 0, 4} is 5, giving 0.6 and 0.8; a zero quaternion stays zero.
    ExpectNear(Floats(*ZolkQuaternionNormalize(&out, &big)), {0, 0.6f, 0, 0.8f}, 1e-6f);
    EXPECT_EQ(Floats(*ZolkQuaternionNormalize(&out, &zero)), Floats(zero));
}

TEST(QuaternionTest, RotationMatrixBranches)
{
    ZolkMatrix m;
    ZolkQuaternion q;
    ZolkMatrixRotationY(&m, kPi);  // trace -1: the second branch
    ZolkQuaternionRotationMatrix(&q, &m);
    // A half turn about y is ±{0, 1, 0, 0}, so only |y| is checked.
    EXPECT_NEAR(std::fabs(q.y), 1.0f, 1e-6f);
    EXPECT_NEAR(q.x, 0.0f, 1e-6f);
    EXPECT_NEAR(q.z, 0.0f, 1e-6f);
    EXPECT_NEAR(q.w, 0.0f, 1e-6f);
    // Yaws near ±pi send the matrix-to-quaternion conversion down different branches. q and -q are
    // the same rotation, so back is sign-matched to source by their dot product.
    for (float yaw : {0.2f, 2.9f, -2.5f}) {
        ZolkQuaternion source, back;
        ZolkQuaternionRotationYawPitchRoll(&source, yaw, 0.4f, -0.3f);
        ZolkMatrixRotationQuaternion(&m, &source);
        ZolkQuaternionRotationMatrix(&back, &m);
        const float sign = ZolkQuaternionDot(&back, &source) < 0 ? -1.0f : 1.0f;
        ExpectNear(Floats(back * sign), Floats(source), 2e-6f);
    }
}

TEST(QuaternionTest, BaryCentricSquadAndSetup)
{
    const ZolkVector3 yAxis = {0, 1, 0};
    ZolkQuaternion q1, q2, q3, out;
    ZolkQuaternionRotationAxis(&q1, &yAxis, 0.1f);
    ZolkQuaternionRotationAxis(&q2, &yAxis, 0.9f);
    ZolkQuaternionRotationAxis(&q3, &yAxis, 1.5f);
    // Weights f = 0, g = 0 give exactly q1; f = 1, g = 0 gives q2.
    EXPECT_EQ(Floats(*ZolkQuaternionBaryCentric(&out, &q1, &q2, &q3, 0, 0)), Floats(q1));
    ZolkQuaternionBaryCentric(&out, &q1, &q2, &q3, 1, 0);
    ExpectNear(Floats(out), Floats(q2), 1e-6f);

    // Control points for a path along one axis keep Squad on that axis at the ends.
    ZolkQuaternion q0, q4, a, b, c;
    ZolkQuaternionRotationAxis(&q0, &yAxis, -0.5f);
    ZolkQuaternionRotationAxis(&q4, &yAxis, 2.0f);
    const ZolkQuaternion farSide = -q3;
    // q3 is passed in negated; setup must return c bit-identical to q3, back on the near side.
    ZolkQuaternionSquadSetup(&a, &b, &c, &q0, &q1, &farSide, &q4);
    ExpectNear(Floats(c), Floats(q3), 0.0f);  // negated back to the near side
    ZolkQuaternionSquad(&out, &q1, &a, &b, &c, 0.0f);
    // Squad starts at q1 and ends at c, which equals q3 here.
    ExpectNear(Floats(out), Floats(q1), 1e-6f);
    ZolkQuaternionSquad(&out, &q1, &a, &b, &c, 1.0f);
    ExpectNear(Floats(out), Floats(q3), 1e-6f);
}

// --- Vectors, planes, colours -------------------------------------------------------------------------

TEST(VectorTest, NormaliseExamples)
{
    ZolkVector3 out;
    const ZolkVector3 zero = {0, 0, 0}, v = {3, 0, 4};
    // A zero vector normalises to zero rather than NaN.
    EXPECT_EQ(Floats(*ZolkVec3Normalize(&out, &zero)), Floats(zero));
    ExpectNear(Floats(*ZolkVec3Normalize(&out, &v)), {0.6f, 0, 0.8f});
    const ZolkVector3 nearlyUnit = {0.99999994f, 0, 0};
    // 0.99999994f is the float just below 1; the plain set must return it bit for bit.
    EXPECT_EQ(Floats(*PlainMathTable.Vec3Normalize(&out, &nearlyUnit)), Floats(nearlyUnit));
    ZolkVector2 v2 = {0, -2};
    ExpectNear(Floats(*ZolkVec2Normalize(&v2, &v2)), {0, -1});
    ZolkVector4 v4 = {2, 2, 2, 2};
    ExpectNear(Floats(*ZolkVec4Normalize(&v4, &v4)), {0.5f, 0.5f, 0.5f, 0.5f});
    const ZolkVector4 nan4 = {NAN, 0, 0, 0};
    // With a NaN component the plain set's Vec4Normalize must produce all zeros.
    EXPECT_EQ(Floats(*PlainMathTable.Vec4Normalize(&v4, &nan4)), Floats(ZolkVector4{0, 0, 0, 0}));
}

TEST(VectorTest, TransformsAndAliasing)
{
    ZolkMatrix m = Identity();
    m.m[3][3] = 2;
    ZolkVector3 p = {1, 2, 3};
    // The homogeneous w comes out as 2, so the coordinate result is divided by it: {1, 2, 3}
    // becomes {0.5, 1, 1.5}, and the 2D {4, 6} becomes {2, 3}.
    ExpectNear(Floats(*ZolkVec3TransformCoord(&p, &p, &m)), {0.5f, 1, 1.5f}, 0.0f);
    ZolkVector2 p2 = {4, 6};
    ExpectNear(Floats(*ZolkVec2TransformCoord(&p2, &p2, &m)), {2, 3}, 0.0f);

    const ZolkMatrix g = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    ZolkVector4 out;
    const ZolkVector2 a2 = {1, 2};
    // A 2D point is treated as {1, 2, 0, 1}: row0 + 2*row1 + row3 = {24, 28, 32, 36}.
    ExpectNear(Floats(*ZolkVec2Transform(&out, &a2, &g)), {24, 28, 32, 36}, 0.0f);
    const ZolkVector3 a3 = {1, 2, 3};
    // {1, 2, 3, 1}: 1 + 10 + 27 + 13 = 51 in the first column.
    ExpectNear(Floats(*ZolkVec3Transform(&out, &a3, &g)), {51, 58, 65, 72}, 0.0f);
    ZolkVector4 a4 = {1, 2, 3, 4};
    // Full four-component transform, in place: 1 + 10 + 27 + 52 = 90.
    ExpectNear(Floats(*ZolkVec4Transform(&a4, &a4, &g)), {90, 100, 110, 120}, 0.0f);
    ZolkVector3 n = {1, 2, 3};
    // Normals use w = 0, so translation is dropped: 1 + 10 + 27 = 38, and in 2D 1 + 10 = 11.
    ExpectNear(Floats(*ZolkVec3TransformNormal(&n, &n, &g)), {38, 44, 50}, 0.0f);
    ZolkVector2 n2 = {1, 2};
    ExpectNear(Floats(*ZolkVec2TransformNormal(&n2, &n2, &g)), {11, 14}, 0.0f);
}

TEST(VectorTest, ProjectAndUnproject)
{
    // The viewport fields are x, y, width 640, height 480, and min and max depth 0 and 1. Null
    // matrices leave the point as is, so the origin lands at the screen centre.
    const D3DVIEWPORT8 viewport = {0, 0, 640, 480, 0, 1};
    const ZolkVector3 origin = {0, 0, 0}, centre = {320, 240, 0};
    ZolkVector3 out;
    ExpectNear(Floats(*ZolkVec3Project(&out, &origin, &viewport, nullptr, nullptr, nullptr)), {320, 240, 0}, 0.0f);
    ExpectNear(Floats(*ZolkVec3Unproject(&out, &centre, &viewport, nullptr, nullptr, nullptr)), {0, 0, 0}, 0.0f);

    ZolkMatrix proj, view, world;
    ZolkMatrixPerspectiveFovLH(&proj, 1.0f, 4.0f / 3.0f, 1, 100);
    const ZolkVector3 eye = {1, 2, -10}, at = {0, 0, 0}, up = {0, 1, 0};
    ZolkMatrixLookAtLH(&view, &eye, &at, &up);
    ZolkMatrixRotationY(&world, 0.3f);
    const ZolkVector3 point = {0.5f, -0.2f, 1.0f};
    ZolkVector3 screen, back;
    ZolkVec3Project(&screen, &point, &viewport, &proj, &view, &world);
    ZolkVec3Unproject(&back, &screen, &viewport, &proj, &view, &world);
    // Project then Unproject through the same perspective, view and world must return the point
    // within 2e-4.
    ExpectNear(Floats(back), Floats(point), 2e-4f);

    const ZolkMatrix singular = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // The projection's second row is zero, so the combined matrix cannot be inverted, and
    // unprojection must give NaN in every component.
    ZolkVec3Unproject(&out, &centre, &viewport, &singular, nullptr, nullptr);
    EXPECT_TRUE(std::isnan(out.x) && std::isnan(out.y) && std::isnan(out.z));
}

TEST(VectorTest, SplinesAndBarycentric)
{
    const ZolkVector3 v0 = {0, 0, 0}, v1 = {1, 2, 3}, v2 = {4, 5, 6}, v3 = {7, 9, 8};
    ZolkVector3 out;
    // Catmull-Rom passes through the second point at 0 and the third at 1. Hermite, fed zero
    // tangents from v0, hits its two positions exactly.
    ExpectNear(Floats(*ZolkVec3CatmullRom(&out, &v0, &v1, &v2, &v3, 0)), Floats(v1), 0.0f);
    ExpectNear(Floats(*ZolkVec3CatmullRom(&out, &v0, &v1, &v2, &v3, 1)), Floats(v2), 0.0f);
    ExpectNear(Floats(*ZolkVec3Hermite(&out, &v1, &v0, &v2, &v0, 0)), Floats(v1), 0.0f);
    ExpectNear(Floats(*ZolkVec3Hermite(&out, &v1, &v0, &v2, &v0, 1)), Floats(v2), 0.0f);
    // Zero tangents: the midpoint is the average.
    ExpectNear(Floats(*ZolkVec3Hermite(&out, &v1, &v0, &v2, &v0, 0.5f)), {2.5f, 3.5f, 4.5f}, 1e-6f);
    // v1 + f(v2 - v1) + g(v3 - v1) = {1, 2, 3} + 0.5 * {3, 3, 3} + 0.25 * {6, 7, 5} = {4, 5.25,
    // 5.75}.
    ExpectNear(Floats(*ZolkVec3BaryCentric(&out, &v1, &v2, &v3, 0.5f, 0.25f)), {4, 5.25f, 5.75f}, 1e-6f);
    ZolkVector3 alias = v1;
    // Output aliasing the first input must match the separate-output result exactly.
    ZolkVec3BaryCentric(&alias, &alias, &v2, &v3, 0.5f, 0.25f);
    EXPECT_EQ(Floats(alias), Floats(out));

    const ZolkVector2 a = {0, 0}, b = {2, 0}, c = {0, 2}, t = {1, 1};
    ZolkVector2 o2;
    // {0, 0} + 0.5 * {2, 0} + 0.5 * {0, 2} = {1, 1}.
    ExpectNear(Floats(*ZolkVec2BaryCentric(&o2, &a, &b, &c, 0.5f, 0.5f)), {1, 1}, 0.0f);
    ExpectNear(Floats(*ZolkVec2Hermite(&o2, &a, &t, &b, &t, 1)), Floats(b), 0.0f);
    ExpectNear(Floats(*ZolkVec2CatmullRom(&o2, &a, &b, &c, &t, 0)), Floats(b), 0.0f);
    const ZolkVector4 p = {1, 1, 1, 1}, q = {3, 3, 3, 3}, z = {0, 0, 0, 0};
    ZolkVector4 o4;
    ExpectNear(Floats(*ZolkVec4Hermite(&o4, &p, &z, &q, &z, 0.5f)), {2, 2, 2, 2}, 1e-6f);
    ExpectNear(Floats(*ZolkVec4CatmullRom(&o4, &z, &p, &q, &z, 1)), Floats(q), 0.0f);
    // With f = g = 1: p + q - z = {4, 4, 4, 4}.
    ExpectNear(Floats(*ZolkVec4BaryCentric(&o4, &z, &p, &q, 1, 1)), {4, 4, 4, 4}, 0.0f);
}

TEST(VectorTest, FourDimensionalCross)
{
    const ZolkVector4 x = {1, 0, 0, 0}, y = {0, 1, 0, 0}, z = {0, 0, 1, 0};
    ZolkVector4 out;
    // The sign convention makes the cross of the x, y and z axes -w.
    ExpectNear(Floats(*ZolkVec4Cross(&out, &x, &y, &z)), {0, 0, 0, -1}, 0.0f);
    const ZolkVector4 u = {1, 2, 3, 4}, v = {-1, 0.5f, 2, 1}, w = {3, 1, -2, 0.5f};
    ZolkVec4Cross(&out, &u, &v, &w);
    for (const ZolkVector4* r : {&u, &v, &w})
        EXPECT_NEAR(out.x * r->x + out.y * r->y + out.z * r->z + out.w * r->w, 0.0f, 1e-4f);
    ZolkVector4 alias = u;
    ZolkVec4Cross(&alias, &alias, &v, &w);
    EXPECT_EQ(Floats(alias), Floats(out));
}

TEST(PlaneTest, ConstructionNormaliseTransformAndIntersection)
{
    const ZolkVector3 o = {0, 0, 0}, px = {1, 0, 0}, py = {0, 1, 0};
    ZolkPlane p;
    // Points taken counter-clockwise about +z give the +z normal; swapping the last two flips it.
    ExpectNear(Floats(*ZolkPlaneFromPoints(&p, &o, &px, &py)), {0, 0, 1, 0}, 0.0f);
    ExpectNear(Floats(*ZolkPlaneFromPoints(&p, &o, &py, &px)), {0, 0, -1, 0}, 0.0f);
    const ZolkVector3 point = {1, 2, 3}, normal = {0, 2, 0};
    // The normal is kept unnormalised and d = -dot(point, normal) = -4.
    ExpectNear(Floats(*ZolkPlaneFromPointNormal(&p, &point, &normal)), {0, 2, 0, -4}, 0.0f);
    // Normalising divides all four terms by the normal's length 2.
    ExpectNear(Floats(*ZolkPlaneNormalize(&p, &p)), {0, 1, 0, -2}, 1e-6f);
    const ZolkPlane degenerate = {0, 0, 0, 5};
    // A zero normal yields an all-zero plane, with d dropped too.
    EXPECT_EQ(Floats(*ZolkPlaneNormalize(&p, &degenerate)), Floats(ZolkPlane{0, 0, 0, 0}));

    const ZolkPlane y1 = {0, 1, 0, -1};
    const ZolkVector3 top = {0, 2, 0};
    ZolkVector3 hit;
    ASSERT_EQ(ZolkPlaneIntersectLine(&hit, &y1, &o, &top), &hit);
    ExpectNear(Floats(hit), {0, 1, 0}, 0.0f);
    // A line parallel to the plane returns null.
    EXPECT_EQ(ZolkPlaneIntersectLine(&hit, &y1, &o, &px), nullptr);
    const ZolkVector3 below = {0, -2, 0};
    // The line through o and {0, -2, 0} is extended both ways, so it still meets y = 1.
    ASSERT_NE(ZolkPlaneIntersectLine(&hit, &y1, &o, &below), nullptr);  // beyond the segment
    EXPECT_NEAR(hit.y, 1.0f, 1e-6f);

    ZolkMatrix t;
    ZolkMatrixTranslation(&t, 0, 3, 0);
    ZolkMatrix inverseTranspose;
    ZolkMatrixInverse(&inverseTranspose, nullptr, &t);
    ZolkMatrixTranspose(&inverseTranspose, &inverseTranspose);
    ZolkPlane moved = y1;
    // Planes transform by the inverse transpose; lifting y = 1 by 3 gives y = 4, so d becomes -4.
    ExpectNear(Floats(*ZolkPlaneTransform(&moved, &moved, &inverseTranspose)), {0, 1, 0, -4}, 1e-6f);

    const ZolkVector4 v4 = {1, 2, 3, 1};
    const ZolkPlane abc = {1, 2, 3, 4};
    // Dot uses the given w = 1: 1 + 4 + 9 + 4 = 18. DotCoord assumes w = 1 and also gives 18;
    // DotNormal drops d and gives 14.
    EXPECT_EQ(ZolkPlaneDot(&abc, &v4), 18.0f);
    EXPECT_EQ(ZolkPlaneDotCoord(&abc, &point), 18.0f);
    EXPECT_EQ(ZolkPlaneDotNormal(&abc, &point), 14.0f);
}

TEST(ColourTest, SaturationContrastLerpAndFresnel)
{
    ZolkColor c = {1, 0, 0, 0.5f};
    ZolkColorAdjustSaturation(&c, &c, 0);
    // Saturation 0 gives grey at the luminance, here red's weight 0.2125 alone; alpha is
    // unchanged.
    ExpectNear({c.r, c.g, c.b, c.a}, {0.2125f, 0.2125f, 0.2125f, 0.5f}, 0.0f);
    ZolkColor k = {0.25f, 0.5f, 1, 0.3f};
    ZolkColorAdjustContrast(&k, &k, 2);
    // Contrast maps each channel to 0.5 + 2(c - 0.5): 0.25 to 0 and 1 to 1.5, unclamped; alpha is
    // unchanged.
    ExpectNear({k.r, k.g, k.b, k.a}, {0, 0.5f, 1.5f, 0.3f}, 0.0f);
    const ZolkColor from = {0, 0, 0, 0}, to = {1, 2, 3, 4};
    ZolkColor l;
    ZolkColorLerp(&l, &from, &to, 0.25f);
    // The lerp covers alpha as well: 0.25 * 4 = 1.
    ExpectNear({l.r, l.g, l.b, l.a}, {0.25f, 0.5f, 0.75f, 1}, 0.0f);

    // An index of 1 reflects nothing; a cosine of 0 or below reflects everything.
    EXPECT_EQ(ZolkFresnelTerm(1, 1), 0.0f);
    EXPECT_EQ(ZolkFresnelTerm(0, 1.5f), 1.0f);
    EXPECT_EQ(ZolkFresnelTerm(-0.5f, 1.5f), 1.0f);
    // Head-on glass reflects ((n - 1) / (n + 1))^2 = 4 %.
    EXPECT_NEAR(ZolkFresnelTerm(1, 1.5f), 0.04f, 1e-6f);
    // Reflection grows toward grazing angles but never exceeds 1.
    const float grazing = ZolkFresnelTerm(0.1f, 1.5f);
    EXPECT_GT(grazing, ZolkFresnelTerm(0.7f, 1.5f));
    EXPECT_LE(grazing, 1.0f);
}

TEST(RecordTest, MemberOperators)
{
    const ZolkVector3 a = {1, 2, 3}, b = {4, 5, 6};
    EXPECT_EQ(Floats(a + b), Floats(ZolkVector3{5, 7, 9}));
    EXPECT_EQ(Floats(b - a), Floats(ZolkVector3{3, 3, 3}));
    EXPECT_EQ(Floats(-a), Floats(ZolkVector3{-1, -2, -3}));
    // Scalar multiplication works from either side.
    EXPECT_EQ(Floats(a * 2.0f), Floats(2.0f * a));
    // Division multiplies by the reciprocal, which differs from dividing for some operands.
    const ZolkVector2 v = {1, 10};
    const float third = 1.0f / 3.0f;
    EXPECT_EQ(Floats(v / 3.0f), Floats(ZolkVector2{1 * third, 10 * third}));
    const ZolkQuaternion q = {1, 2, 3, 4};
    EXPECT_EQ(Floats(q / 2.0f), Floats(ZolkQuaternion{0.5f, 1, 1.5f, 2}));
    const ZolkPlane p = {1, 1, 1, 1};
    // Plane arithmetic is per component: 3p - p = 2p.
    EXPECT_EQ(Floats(p * 3.0f - p), Floats(ZolkPlane{2, 2, 2, 2}));
    const ZolkMatrix m = Identity();
    // Matrix operators act element-wise: the sum doubles, negation flips and division scales each
    // entry.
    EXPECT_EQ((m + m).m[2][2], 2.0f);
    EXPECT_EQ((-m).m[0][0], -1.0f);
    EXPECT_EQ((m / 4.0f).m[3][3], 0.25f);
}

}  // namespace
}  // namespace zolk::test
