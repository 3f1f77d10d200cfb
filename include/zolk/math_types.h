// The records of the vector maths: colour, vectors, quaternion, plane and matrix, all of 32-bit floats.
// Division by a scalar takes the reciprocal once and multiplies every component by it.
#pragma once

// Red, green, blue and alpha; also the texel every pixel conversion passes through.
struct ZolkColor {
    // Four plain floats with no constructors, so records can be brace-initialised in r, g, b, a
    // order.
    float r, g, b, a;
};
static_assert(sizeof(ZolkColor) == 16);

// The defaulted constructor leaves x and y indeterminate, so a record made without arguments must
// be written before it is read.
struct ZolkVector2 {
    float x, y;

    ZolkVector2() = default;
    constexpr ZolkVector2(float x_, float y_) : x(x_), y(y_) { }

    constexpr ZolkVector2 operator-() const { return {-x, -y}; }
    constexpr ZolkVector2 operator+(const ZolkVector2& v) const { return {x + v.x, y + v.y}; }
    constexpr ZolkVector2 operator-(const ZolkVector2& v) const { return {x - v.x, y - v.y}; }
    // Only scaling by a float is defined; there is no component-wise vector product and no
    // compound assignment, and each operator builds a new value.
    constexpr ZolkVector2 operator*(float s) const { return {x * s, y * s}; }
    // Takes the reciprocal once: (2, 4) / 4 becomes (2, 4) * 0.25 = (0.5, 1); dividing by 0 makes
    // the reciprocal infinite, so zero components become NaN and others plus or minus infinity.
    constexpr ZolkVector2 operator/(float s) const { return *this * (1.0f / s); }
    // Lets the scalar stand on the left, so 2.0f * v equals v * 2.0f.
    friend constexpr ZolkVector2 operator*(float s, const ZolkVector2& v) { return v * s; }
};

struct ZolkVector3 {
    float x, y, z;

    ZolkVector3() = default;
    constexpr ZolkVector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) { }

    constexpr ZolkVector3 operator-() const { return {-x, -y, -z}; }
    constexpr ZolkVector3 operator+(const ZolkVector3& v) const { return {x + v.x, y + v.y, z + v.z}; }
    constexpr ZolkVector3 operator-(const ZolkVector3& v) const { return {x - v.x, y - v.y, z - v.z}; }
    constexpr ZolkVector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr ZolkVector3 operator/(float s) const { return *this * (1.0f / s); }
    friend constexpr ZolkVector3 operator*(float s, const ZolkVector3& v) { return v * s; }
};

struct ZolkVector4 {
    float x, y, z, w;

    ZolkVector4() = default;
    constexpr ZolkVector4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) { }

    constexpr ZolkVector4 operator-() const { return {-x, -y, -z, -w}; }
    constexpr ZolkVector4 operator+(const ZolkVector4& v) const { return {x + v.x, y + v.y, z + v.z, w + v.w}; }
    constexpr ZolkVector4 operator-(const ZolkVector4& v) const { return {x - v.x, y - v.y, z - v.z, w - v.w}; }
    constexpr ZolkVector4 operator*(float s) const { return {x * s, y * s, z * s, w * s}; }
    constexpr ZolkVector4 operator/(float s) const { return *this * (1.0f / s); }
    friend constexpr ZolkVector4 operator*(float s, const ZolkVector4& v) { return v * s; }
};

// (x, y, z) is the vector part, w the scalar part.
struct ZolkQuaternion {
    // The operators are component-wise and scalar only; the rotation product is
    // ZolkQuaternionMultiply, not an operator.
    float x, y, z, w;

    ZolkQuaternion() = default;
    constexpr ZolkQuaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) { }

    constexpr ZolkQuaternion operator-() const { return {-x, -y, -z, -w}; }
    constexpr ZolkQuaternion operator+(const ZolkQuaternion& q) const { return {x + q.x, y + q.y, z + q.z, w + q.w}; }
    constexpr ZolkQuaternion operator-(const ZolkQuaternion& q) const { return {x - q.x, y - q.y, z - q.z, w - q.w}; }
    constexpr ZolkQuaternion operator*(float s) const { return {x * s, y * s, z * s, w * s}; }
    constexpr ZolkQuaternion operator/(float s) const { return *this * (1.0f / s); }
    friend constexpr ZolkQuaternion operator*(float s, const ZolkQuaternion& q) { return q * s; }
};

// The points p with a*p.x + b*p.y + c*p.z + d = 0; (a, b, c) is the normal.
struct ZolkPlane {
    float a, b, c, d;

    ZolkPlane() = default;
    constexpr ZolkPlane(float a_, float b_, float c_, float d_) : a(a_), b(b_), c(c_), d(d_) { }

    // Negating all four values keeps the same set of points with the normal reversed, and
    // multiplying by any nonzero s also keeps the point set.
    constexpr ZolkPlane operator-() const { return {-a, -b, -c, -d}; }
    constexpr ZolkPlane operator+(const ZolkPlane& p) const { return {a + p.a, b + p.b, c + p.c, d + p.d}; }
    constexpr ZolkPlane operator-(const ZolkPlane& p) const { return {a - p.a, b - p.b, c - p.c, d - p.d}; }
    constexpr ZolkPlane operator*(float s) const { return {a * s, b * s, c * s, d * s}; }
    constexpr ZolkPlane operator/(float s) const { return *this * (1.0f / s); }
    friend constexpr ZolkPlane operator*(float s, const ZolkPlane& p) { return p * s; }
};

// Row-major; points are row vectors multiplied on the left, so row 4 holds the translation.
// m[r][c] is the element in row r + 1, column c + 1.
struct ZolkMatrix {
    // Row r, column c; m[3][0], m[3][1] and m[3][2] hold the translation under the row-vector
    // convention.
    float m[4][4];

    // Leaves all sixteen elements indeterminate; ZolkMatrixIdentity or the sixteen-value
    // constructor gives a defined start.
    ZolkMatrix() = default;
    // Arguments run row by row, so m12 is row 1, column 2 and lands in m[0][1].
    constexpr ZolkMatrix(float m11, float m12, float m13, float m14, float m21, float m22, float m23, float m24,
                         float m31, float m32, float m33, float m34, float m41, float m42, float m43, float m44)
        : m{{m11, m12, m13, m14}, {m21, m22, m23, m24}, {m31, m32, m33, m34}, {m41, m42, m43, m44}}
    {
    }

    constexpr ZolkMatrix operator-() const { return *this * -1.0f; }
    constexpr ZolkMatrix operator+(const ZolkMatrix& o) const { return Combine(o, 1.0f); }
    constexpr ZolkMatrix operator-(const ZolkMatrix& o) const { return Combine(o, -1.0f); }
    // Scales all sixteen elements; the matrix product is ZolkMatrixMultiply, since no operator
    // takes two matrices.
    constexpr ZolkMatrix operator*(float s) const
    {
        ZolkMatrix r;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                r.m[i][j] = m[i][j] * s;
        return r;
    }
    constexpr ZolkMatrix operator/(float s) const { return *this * (1.0f / s); }
    friend constexpr ZolkMatrix operator*(float s, const ZolkMatrix& mat) { return mat * s; }

private:
    // Any positive sign adds and any other value subtracts, so its magnitude is never used; a sign
    // of 2 still gives the plain sum.
    constexpr ZolkMatrix Combine(const ZolkMatrix& o, float sign) const
    {
        ZolkMatrix r;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                r.m[i][j] = sign > 0 ? m[i][j] + o.m[i][j] : m[i][j] - o.m[i][j];
        return r;
    }
};

// Compilation fails if any record gains padding or members, which keeps every vector, plane and
// quaternion a packed run of 32-bit floats and a matrix exactly sixteen of them.
static_assert(sizeof(ZolkVector2) == 8 && sizeof(ZolkVector3) == 12 && sizeof(ZolkVector4) == 16);
static_assert(sizeof(ZolkQuaternion) == 16 && sizeof(ZolkPlane) == 16 && sizeof(ZolkMatrix) == 64);
