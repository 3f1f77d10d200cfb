// The binding of the dispatched maths entry points to the implementation for the processor at hand.
// Internal: the library and its tests use it; callers see only the entry points.
#pragma once

#include "platform/win32/types.h"
#include "zolk/math/matrix.h"
#include "zolk/math/quaternion.h"
#include "zolk/math/vector.h"

// The dispatched entry points in slot order: X(slot, Name) for the entry point ZolkName.
// clang-format off
#define ZOLK_MATH_SLOTS(X)                                                                                         \
    X(0, Vec2Transform) X(1, Vec3Transform) X(2, Vec4Transform) X(3, MatrixMultiply)                               \
    X(4, MatrixMultiplyTranspose) X(5, Vec2TransformNormal) X(6, Vec3TransformNormal) X(7, Vec3Normalize)          \
    X(8, Vec4Normalize) X(9, Vec2TransformCoord) X(10, Vec3TransformCoord) X(11, MatrixDeterminant)                \
    X(12, PlaneFromPointNormal) X(13, PlaneFromPoints) X(14, Vec3Project) X(15, Vec3Unproject) X(16, Vec4Cross)    \
    X(17, Vec2Hermite) X(18, MatrixInverse) X(19, QuaternionMultiply) X(20, QuaternionNormalize)                   \
    X(21, PlaneNormalize) X(22, PlaneIntersectLine) X(23, QuaternionToAxisAngle) X(24, QuaternionRotationMatrix)   \
    X(25, QuaternionRotationYawPitchRoll) X(26, MatrixTranslation) X(27, MatrixShadow) X(28, MatrixReflect)        \
    X(29, QuaternionRotationAxis) X(30, MatrixRotationX) X(31, MatrixRotationY) X(32, MatrixRotationZ)             \
    X(33, MatrixScaling) X(34, PlaneTransform) X(35, QuaternionSlerp) X(36, QuaternionBaryCentric)                 \
    X(37, MatrixTranspose) X(38, MatrixRotationQuaternion) X(39, MatrixTransformation)                             \
    X(40, MatrixRotationYawPitchRoll) X(41, MatrixAffineTransformation) X(42, MatrixRotationAxis)                  \
    X(43, QuaternionSquad) X(44, QuaternionInverse) X(45, QuaternionSquadSetup) X(46, Vec2Normalize)               \
    X(47, Vec2CatmullRom) X(48, Vec2BaryCentric) X(49, Vec3Hermite) X(50, Vec3CatmullRom) X(51, Vec3BaryCentric)   \
    X(52, Vec4Hermite) X(53, Vec4CatmullRom) X(54, Vec4BaryCentric) X(55, QuaternionLn) X(56, QuaternionExp)
// clang-format on

// Declares an implementation of a slot, with the entry point's signature, in the current namespace.
#define ZOLK_DECLARE_MATH_SLOT(slot, Name) decltype(::Zolk##Name) Name;

namespace zolk {

constexpr unsigned kMathSlotCount = 57;

// One pointer per slot; null means "this set leaves the slot as it is".
struct MathImplementationSet {
#define ZOLK_MATH_SET_MEMBER(slot, Name) decltype(&::Zolk##Name) Name = nullptr;
    ZOLK_MATH_SLOTS(ZOLK_MATH_SET_MEMBER)
#undef ZOLK_MATH_SET_MEMBER

    friend bool operator==(const MathImplementationSet&, const MathImplementationSet&) = default;
};

enum MathTier : DWORD {
    MathTierPlain = 0,
    MathTier3DNow = 1,
    MathTierSse2 = 2,
    MathTierSse = 3,
    MathTierUndetected = 0xFFFF,
};

// With enable true, binds every slot once and returns the tier (later calls only return it).
// With enable false, puts the plain implementations back and forgets the tier, so that the next
// call with true detects and binds again.
MathTier InitMathDispatch(bool enable);

// Nonzero if the processor has the feature (a PF_* code) and the operating system supports it.
DWORD IsProcessorFeatureUsable(DWORD feature);

// The processor's AMD feature word: 0x1 always, 0x2 standard leaves, 0x20 MMX, 0x4 extended leaves,
// 0x80 3DNow!, 0x100 extended 3DNow!, 0x200 MMX extensions.
DWORD QueryAmdFeatureWord();

// The implementation sets and the table a binding starts from.
extern const MathImplementationSet PlainMathTable;
extern const MathImplementationSet X87Set;
extern const MathImplementationSet SseSet;
extern const MathImplementationSet Sse2Set;
extern const MathImplementationSet ThreeDNowSet;
extern const MathImplementationSet AthlonSet;

// What the slots hold now, and what they hold before the first call; for tests.
MathImplementationSet CurrentMathTable();
MathImplementationSet FirstCallStubs();

// Puts the first-call stubs back and forgets the tier, as in a fresh process; for tests.
void ResetMathDispatchForTesting();

}  // namespace zolk
