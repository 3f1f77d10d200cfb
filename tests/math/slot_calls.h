// One call per dispatched slot, made either through a given implementation set or through the public
// entry point (set null), with the results flattened to floats. The dispatch tests make each call the
// first of a process; the precision tests make each set's call on random inputs.
#pragma once

#include <functional>
#include <random>

#include "math_test_support.h"

namespace zolk::test {

// One bundle of arguments that every slot case reads, so a case called once per implementation set
// hands each set identical operands; the a/b/c/d fields of each width give the up to four distinct
// vectors that the Hermite, Catmull-Rom and barycentric slots take.
struct SlotInputs {
    // transform() draws each scale factor from [0.4, 2), so with a unit rotation the determinant
    // is at least 0.4 cubed, or 0.064, and MatrixInverse always has a nonzero determinant to
    // divide by.
    ZolkMatrix m1, m2;  // well-conditioned: rotation, scaling and translation
    ZolkVector2 a2, b2, c2, d2;
    ZolkVector3 a3, b3, c3, d3;
    ZolkVector4 a4, b4, c4, d4;
    ZolkQuaternion q1, q2, q3, q4;  // unit, in the same hemisphere as q1
    ZolkPlane plane;
    // Filled at the end of RandomInputs: s in [0, 1), f and g in [0.1, 0.9), and the four angles
    // in [-3, 3).
    float s, f, g, angle, yaw, pitch, roll;
    // The only field not drawn from the generator: it is the same for every seed.
    D3DVIEWPORT8 viewport;
};

// Draws every field from rng in a fixed order, so one seed always gives the same inputs;
// reordering or adding a draw shifts every value after it, which also changes what FixedInputs
// returns.
inline SlotInputs RandomInputs(std::mt19937& rng)
{
    // All three ranges are half-open, as uniform_real_distribution draws from [a, b): unit gives
    // [-1, 1), positive [0.2, 1) and angle [-3, 3).
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f), positive(0.2f, 1.0f), angle(-3.0f, 3.0f);
    // Draws four components from [-1, 1) and divides them by their Euclidean length, giving a unit
    // quaternion.
    auto q = [&] {
        ZolkQuaternion r = {unit(rng), unit(rng), unit(rng), unit(rng)};
        const float n = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z + r.w * r.w);
        return r / n;
    };
    // Builds the matrices with PlainMathTable for every call, never with the set under test, so
    // the inputs cannot differ with the implementation being checked; the rotation is a fresh
    // random unit quaternion and each axis scale is positive times 2.
    auto transform = [&] {
        ZolkMatrix m, s, r;
        ZolkQuaternion rotation = q();
        PlainMathTable.MatrixRotationQuaternion(&r, &rotation);
        PlainMathTable.MatrixScaling(&s, positive(rng) * 2, positive(rng) * 2, positive(rng) * 2);
        PlainMathTable.MatrixMultiply(&m, &s, &r);
        // The translation goes straight into row 3 after the multiply, each component in [-4, 4),
        // so the scale and rotation products never touch it.
        m.m[3][0] = unit(rng) * 4;
        m.m[3][1] = unit(rng) * 4;
        m.m[3][2] = unit(rng) * 4;
        return m;
    };
    SlotInputs in;
    in.m1 = transform();
    in.m2 = transform();
    in.a2 = {unit(rng), unit(rng)};
    in.b2 = {unit(rng), unit(rng)};
    in.c2 = {unit(rng), unit(rng)};
    in.d2 = {unit(rng), unit(rng)};
    in.a3 = {unit(rng), unit(rng), unit(rng)};
    in.b3 = {unit(rng), unit(rng), unit(rng)};
    in.c3 = {unit(rng), unit(rng), unit(rng)};
    in.d3 = {unit(rng), unit(rng), unit(rng)};
    in.a4 = {unit(rng), unit(rng), unit(rng), unit(rng)};
    in.b4 = {unit(rng), unit(rng), unit(rng), unit(rng)};
    in.c4 = {unit(rng), unit(rng), unit(rng), unit(rng)};
    in.d4 = {unit(rng), unit(rng), unit(rng), unit(rng)};
    // q1 is drawn first because the other three are oriented against it.
    in.q1 = q();
    // A quaternion and its negation give the same rotation, so negating any of q2 to q4 whose dot
    // with q1 is negative leaves its rotation alone and moves it into q1's hemisphere; a dot of
    // exactly zero is left as drawn.
    for (ZolkQuaternion* other : {&in.q2, &in.q3, &in.q4}) {
        *other = q();
        if (ZolkQuaternionDot(other, &in.q1) < 0)
            *other = -*other;
    }
    // Adding 2 to the third component puts it in [1, 3), so the plane's normal is never zero and
    // PlaneNormalize always has a nonzero length to divide by.
    in.plane = {unit(rng), unit(rng), unit(rng) + 2.0f, unit(rng)};
    // Shifting unit's [-1, 1) up by 1 and halving it gives [0, 1), the range of an interpolation
    // parameter.
    in.s = (unit(rng) + 1.0f) * 0.5f;
    // Shifting, scaling by 0.4 and adding 0.1 gives [0.1, 0.9); for example a draw of 0 gives 0.5.
    // f and g therefore never reach 0 or 1.
    in.f = (unit(rng) + 1.0f) * 0.4f + 0.1f;
    in.g = (unit(rng) + 1.0f) * 0.4f + 0.1f;
    in.angle = angle(rng);
    in.yaw = angle(rng);
    in.pitch = angle(rng);
    in.roll = angle(rng);
    // Origin (10, 20), size 640 by 480, depth 0 to 1, in D3DVIEWPORT8 order; the Vec3Unproject
    // case uses screen point (100, 200), which lies inside this rectangle.
    in.viewport = {10, 20, 640, 480, 0.0f, 1.0f};
    return in;
}

// Each call seeds a fresh generator with 7, so the result depends neither on earlier calls nor on
// other tests, and every call returns equal inputs.
inline SlotInputs FixedInputs()
{
    std::mt19937 rng(7);
    return RandomInputs(rng);
}

using SlotCall = std::function<std::vector<float>(const MathImplementationSet*, const SlotInputs&)>;

// Pairs a slot name with the means to test whether a set fills that slot and to call it.
struct SlotCase {
    // The slot name as written in the case, taken from the macro's #Name.
    const char* name;
    // A selector of the slot in a set, to tell whether a set replaces it.
    bool (*inSet)(const MathImplementationSet&);
    // Called with a set to run that set's slot, or with null to run the public function; it
    // returns the outputs as one flat float vector.
    SlotCall call;
};

// Expands only inside a case's call lambda, where set is the lambda parameter. With a set it
// yields that set's member pointer as it stands, which inSet reports as null or not; with null it
// yields the public ::Zolk function of the same name.
#define ZOLK_SLOT_FN(Name) (set != nullptr ? set->Name : &::Zolk##Name)
// The body comes in through __VA_ARGS__ because the case bodies contain commas, which would
// otherwise split them into several macro arguments; both lambdas capture nothing, which lets the
// selector convert to the plain function pointer inSet.
#define ZOLK_SLOT_CASE(Name, ...)                                                                                      \
    SlotCase                                                                                                           \
    {                                                                                                                  \
#Name,                                                                                                         \
            [](const MathImplementationSet& s) { return s.Name != nullptr; },                                          \
                                                                           [](const MathImplementationSet* set,        \
                                                                              const SlotInputs& in) -> std::vector <   \
                                                                                float> { __VA_ARGS__ }                 \
    }

// Each case declares its outputs, calls the slot once on the given inputs and flattens the outputs
// with Floats. Cases with several outputs add them to the same vector, so a single vector
// comparison covers all of them. QuaternionSquadSetup joins its three quaternions into twelve
// floats. MatrixInverse adds the determinant, then 1 when the returned pointer is the output and 0
// otherwise.
inline std::vector<SlotCase> AllSlotCases()
{
    // Cases appear in the vector in the order written here. PlaneIntersectLine returns an empty
    // vector when the slot returns null. QuaternionNormalize and QuaternionInverse get q1 scaled
    // by 3 and by 2, so their input is not already unit. QuaternionExp gets a3 as a quaternion
    // with w set to 0. Vec3Project and Vec3Unproject pass m1 and m2 as the first two matrices and
    // null as the third.
    return
    {
        ZOLK_SLOT_CASE(Vec2Transform, ZolkVector4 o; ZOLK_SLOT_FN(Vec2Transform)(&o, &in.a2, &in.m1);
                       return Floats(o);),
            ZOLK_SLOT_CASE(Vec3Transform, ZolkVector4 o; ZOLK_SLOT_FN(Vec3Transform)(&o, &in.a3, &in.m1);
                           return Floats(o);),
            ZOLK_SLOT_CASE(Vec4Transform, ZolkVector4 o; ZOLK_SLOT_FN(Vec4Transform)(&o, &in.a4, &in.m1);
                           return Floats(o);),
            ZOLK_SLOT_CASE(MatrixMultiply, ZolkMatrix o; ZOLK_SLOT_FN(MatrixMultiply)(&o, &in.m1, &in.m2);
                           return Floats(o);),
            ZOLK_SLOT_CASE(MatrixMultiplyTranspose, ZolkMatrix o;
                           ZOLK_SLOT_FN(MatrixMultiplyTranspose)(&o, &in.m1, &in.m2); return Floats(o);),
            ZOLK_SLOT_CASE(Vec2TransformNormal, ZolkVector2 o; ZOLK_SLOT_FN(Vec2TransformNormal)(&o, &in.a2, &in.m1);
                           return Floats(o);),
            ZOLK_SLOT_CASE(Vec3TransformNormal, ZolkVector3 o; ZOLK_SLOT_FN(Vec3TransformNormal)(&o, &in.a3, &in.m1);
                           return Floats(o);),
            ZOLK_SLOT_CASE(Vec3Normalize, ZolkVector3 o; ZOLK_SLOT_FN(Vec3Normalize)(&o, &in.a3); return Floats(o);),
            ZOLK_SLOT_CASE(Vec4Normalize, ZolkVector4 o; ZOLK_SLOT_FN(Vec4Normalize)(&o, &in.a4); return Floats(o);),
            ZOLK_SLOT_CASE(Vec2TransformCoord, ZolkVector2 o; ZOLK_SLOT_FN(Vec2TransformCoord)(&o, &in.a2, &in.m1);
                           return Floats(o);),
            ZOLK_SLOT_CASE(Vec3TransformCoord, ZolkVector3 o; ZOLK_SLOT_FN(Vec3TransformCoord)(&o, &in.a3, &in.m1);
                           return Floats(o);),
            ZOLK_SLOT_CASE(MatrixDeterminant, return {ZOLK_SLOT_FN(MatrixDeterminant)(&in.m1)};),
            ZOLK_SLOT_CASE(PlaneFromPointNormal, ZolkPlane o; ZOLK_SLOT_FN(PlaneFromPointNormal)(&o, &in.a3, &in.b3);
                           return Floats(o);),
            ZOLK_SLOT_CASE(PlaneFromPoints, ZolkPlane o; ZOLK_SLOT_FN(PlaneFromPoints)(&o, &in.a3, &in.b3, &in.c3);
                           return Floats(o);),
            ZOLK_SLOT_CASE(Vec3Project, ZolkVector3 o;
                           ZOLK_SLOT_FN(Vec3Project)(&o, &in.a3, &in.viewport, &in.m1, &in.m2, nullptr);
                           return Floats(o);),
            ZOLK_SLOT_CASE(Vec3Unproject, ZolkVector3 o; const ZolkVector3 p = {100, 200, 0.5f};
                           ZOLK_SLOT_FN(Vec3Unproject)(&o, &p, &in.viewport, &in.m1, &in.m2, nullptr);
                           return Floats(o);),
            ZOLK_SLOT_CASE(Vec4Cross, ZolkVector4 o; ZOLK_SLOT_FN(Vec4Cross)(&o, &in.a4, &in.b4, &in.c4);
                           return Floats(o);),
            ZOLK_SLOT_CASE(Vec2Hermite, ZolkVector2 o;
                           ZOLK_SLOT_FN(Vec2Hermite)(&o, &in.a2, &in.b2, &in.c2, &in.d2, in.s); return Floats(o);),
            ZOLK_SLOT_CASE(MatrixInverse, ZolkMatrix o; float det = 0;
                           ZolkMatrix* r = ZOLK_SLOT_FN(MatrixInverse)(&o, &det, &in.m1); auto v = Floats(o);
                           v.push_back(det); v.push_back(r == &o ? 1.0f : 0.0f); return v;),
            ZOLK_SLOT_CASE(QuaternionMultiply, ZolkQuaternion o; ZOLK_SLOT_FN(QuaternionMultiply)(&o, &in.q1, &in.q2);
                           return Floats(o);),
            ZOLK_SLOT_CASE(QuaternionNormalize, ZolkQuaternion o; const ZolkQuaternion q = in.q1 * 3.0f;
                           ZOLK_SLOT_FN(QuaternionNormalize)(&o, &q); return Floats(o);),
            ZOLK_SLOT_CASE(PlaneNormalize, ZolkPlane o; ZOLK_SLOT_FN(PlaneNormalize)(&o, &in.plane); return Floats(o);),
            ZOLK_SLOT_CASE(PlaneIntersectLine, ZolkVector3 o;
                           ZolkVector3* r = ZOLK_SLOT_FN(PlaneIntersectLine)(&o, &in.plane, &in.a3, &in.b3);
                           if (r == nullptr) return {}; return Floats(o);),
            ZOLK_SLOT_CASE(QuaternionToAxisAngle, ZolkVector3 axis; float angle;
                           ZOLK_SLOT_FN(QuaternionToAxisAngle)(&in.q1, &axis, &angle); auto v = Floats(axis);
                           v.push_back(angle); return v;),
            ZOLK_SLOT_CASE(QuaternionRotationMatrix, ZolkQuaternion o;
                           ZOLK_SLOT_FN(QuaternionRotationMatrix)(&o, &in.m1); return Floats(o);),
            ZOLK_SLOT_CASE(QuaternionRotationYawPitchRoll, ZolkQuaternion o;
                           ZOLK_SLOT_FN(QuaternionRotationYawPitchRoll)(&o, in.yaw, in.pitch, in.roll);
                           return Floats(o);),
            ZOLK_SLOT_CASE(MatrixTranslation, ZolkMatrix o; ZOLK_SLOT_FN(MatrixTranslation)(&o, in.f, in.g, in.s);
                           return Floats(o);),
            ZOLK_SLOT_CASE(MatrixShadow, ZolkMatrix o; ZOLK_SLOT_FN(MatrixShadow)(&o, &in.a4, &in.plane);
                           return Floats(o);),
            ZOLK_SLOT_CASE(MatrixReflect, ZolkMatrix o; ZOLK_SLOT_FN(MatrixReflect)(&o, &in.plane); return Floats(o);),
            ZOLK_SLOT_CASE(QuaternionRotationAxis, ZolkQuaternion o;
                           ZOLK_SLOT_FN(QuaternionRotationAxis)(&o, &in.a3, in.angle); return Floats(o);),
            ZOLK_SLOT_CASE(MatrixRotationX, ZolkMatrix o; ZOLK_SLOT_FN(MatrixRotationX)(&o, in.angle);
                           return Floats(o);),
            ZOLK_SLOT_CASE(MatrixRotationY, ZolkMatrix o; ZOLK_SLOT_FN(MatrixRotationY)(&o, in.angle);
                           return Floats(o);),
            ZOLK_SLOT_CASE(MatrixRotationZ, ZolkMatrix o; ZOLK_SLOT_FN(MatrixRotationZ)(&o, in.angle);
                           return Floats(o);),
            ZOLK_SLOT_CASE(MatrixScaling, ZolkMatrix o; ZOLK_SLOT_FN(MatrixScaling)(&o, in.f, in.g, in.s);
                           return Floats(o);),
            ZOLK_SLOT_CASE(PlaneTransform, ZolkPlane o; ZOLK_SLOT_FN(PlaneTransform)(&o, &in.plane, &in.m1);
                           return Floats(o);),
            ZOLK_SLOT_CASE(QuaternionSlerp, ZolkQuaternion o; ZOLK_SLOT_FN(QuaternionSlerp)(&o, &in.q1, &in.q2, in.s);
                           return Floats(o);),
            ZOLK_SLOT_CASE(QuaternionBaryCentric, ZolkQuaternion o;
                           ZOLK_SLOT_FN(QuaternionBaryCentric)(&o, &in.q1, &in.q2, &in.q3, in.f, in.g);
                           return Floats(o);),
            ZOLK_SLOT_CASE(MatrixTranspose, ZolkMatrix o; ZOLK_SLOT_FN(MatrixTranspose)(&o, &in.m1); return Floats(o);),
            ZOLK_SLOT_CASE(MatrixRotationQuaternion, ZolkMatrix o; ZOLK_SLOT_FN(MatrixRotationQuaternion)(&o, &in.q1);
                           return Floats(o);),
            ZOLK_SLOT_CASE(MatrixTransformation, ZolkMatrix o;
                           ZOLK_SLOT_FN(MatrixTransformation)(&o, &in.a3, &in.q1, &in.b3, &in.c3, &in.q2, &in.d3);
                           return Floats(o);),
            ZOLK_SLOT_CASE(MatrixRotationYawPitchRoll, ZolkMatrix o;
                           ZOLK_SLOT_FN(MatrixRotationYawPitchRoll)(&o, in.yaw, in.pitch, in.roll); return Floats(o);),
            ZOLK_SLOT_CASE(MatrixAffineTransformation, ZolkMatrix o;
                           ZOLK_SLOT_FN(MatrixAffineTransformation)(&o, in.f, &in.a3, &in.q1, &in.b3);
                           return Floats(o);),
            ZOLK_SLOT_CASE(MatrixRotationAxis, ZolkMatrix o; ZOLK_SLOT_FN(MatrixRotationAxis)(&o, &in.a3, in.angle);
                           return Floats(o);),
            ZOLK_SLOT_CASE(QuaternionSquad, ZolkQuaternion o;
                           ZOLK_SLOT_FN(QuaternionSquad)(&o, &in.q1, &in.q2, &in.q3, &in.q4, in.s); return Floats(o);),
            ZOLK_SLOT_CASE(QuaternionInverse, ZolkQuaternion o; const ZolkQuaternion q = in.q1 * 2.0f;
                           ZOLK_SLOT_FN(QuaternionInverse)(&o, &q); return Floats(o);),
            ZOLK_SLOT_CASE(QuaternionSquadSetup, ZolkQuaternion a, b, c;
                           ZOLK_SLOT_FN(QuaternionSquadSetup)(&a, &b, &c, &in.q1, &in.q2, &in.q3, &in.q4);
                           auto v = Floats(a); for (float x
                                                    : Floats(b)) v.push_back(x);
                           for (float x
                                : Floats(c)) v.push_back(x);
                           return v;),
            ZOLK_SLOT_CASE(Vec2Normalize, ZolkVector2 o; ZOLK_SLOT_FN(Vec2Normalize)(&o, &in.a2); return Floats(o);),
            ZOLK_SLOT_CASE(Vec2CatmullRom, ZolkVector2 o;
                           ZOLK_SLOT_FN(Vec2CatmullRom)(&o, &in.a2, &in.b2, &in.c2, &in.d2, in.s); return Floats(o);),
            ZOLK_SLOT_CASE(Vec2BaryCentric, ZolkVector2 o;
                           ZOLK_SLOT_FN(Vec2BaryCentric)(&o, &in.a2, &in.b2, &in.c2, in.f, in.g); return Floats(o);),
            ZOLK_SLOT_CASE(Vec3Hermite, ZolkVector3 o;
                           ZOLK_SLOT_FN(Vec3Hermite)(&o, &in.a3, &in.b3, &in.c3, &in.d3, in.s); return Floats(o);),
            ZOLK_SLOT_CASE(Vec3CatmullRom, ZolkVector3 o;
                           ZOLK_SLOT_FN(Vec3CatmullRom)(&o, &in.a3, &in.b3, &in.c3, &in.d3, in.s); return Floats(o);),
            ZOLK_SLOT_CASE(Vec3BaryCentric, ZolkVector3 o;
                           ZOLK_SLOT_FN(Vec3BaryCentric)(&o, &in.a3, &in.b3, &in.c3, in.f, in.g); return Floats(o);),
            ZOLK_SLOT_CASE(Vec4Hermite, ZolkVector4 o;
                           ZOLK_SLOT_FN(Vec4Hermite)(&o, &in.a4, &in.b4, &in.c4, &in.d4, in.s); return Floats(o);),
            ZOLK_SLOT_CASE(Vec4CatmullRom, ZolkVector4 o;
                           ZOLK_SLOT_FN(Vec4CatmullRom)(&o, &in.a4, &in.b4, &in.c4, &in.d4, in.s); return Floats(o);),
            ZOLK_SLOT_CASE(Vec4BaryCentric, ZolkVector4 o;
                           ZOLK_SLOT_FN(Vec4BaryCentric)(&o, &in.a4, &in.b4, &in.c4, in.f, in.g); return Floats(o);),
            ZOLK_SLOT_CASE(QuaternionLn, ZolkQuaternion o; ZOLK_SLOT_FN(QuaternionLn)(&o, &in.q1); return Floats(o);),
            ZOLK_SLOT_CASE(QuaternionExp, ZolkQuaternion o; const ZolkQuaternion q = {in.a3.x, in.a3.y, in.a3.z, 0};
                           ZOLK_SLOT_FN(QuaternionExp)(&o, &q); return Floats(o);),
    };
}

}  // namespace zolk::test
