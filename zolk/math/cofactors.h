// The sixteen cofactors of a 4x4 matrix from shared 2x2 minors, in single precision.
#pragma once

#include "zolk/math/types.h"

namespace zolk::math {

struct Cofactors {
    float c[4][4];  // c[r][k]: cofactor of element (r + 1, k + 1)

    // Cofactor expansion along the first row.
    float Determinant(const ZolkMatrix& m) const
    {
        return m.m[0][0] * c[0][0] + m.m[0][1] * c[0][1] + m.m[0][2] * c[0][2] + m.m[0][3] * c[0][3];
    }
};

inline Cofactors ComputeCofactors(const ZolkMatrix& mat)
{
    const auto& m = mat.m;
    // Minors of rows 3 and 4 (for the cofactors of rows 1 and 2) and of rows 1 and 2 (for rows 3 and 4);
    // the digits name the column pair.
    const float a23 = m[2][2] * m[3][3] - m[2][3] * m[3][2];
    const float a13 = m[2][1] * m[3][3] - m[2][3] * m[3][1];
    const float a12 = m[2][1] * m[3][2] - m[2][2] * m[3][1];
    const float a03 = m[2][0] * m[3][3] - m[2][3] * m[3][0];
    const float a02 = m[2][0] * m[3][2] - m[2][2] * m[3][0];
    const float a01 = m[2][0] * m[3][1] - m[2][1] * m[3][0];
    const float b23 = m[0][2] * m[1][3] - m[0][3] * m[1][2];
    const float b13 = m[0][1] * m[1][3] - m[0][3] * m[1][1];
    const float b12 = m[0][1] * m[1][2] - m[0][2] * m[1][1];
    const float b03 = m[0][0] * m[1][3] - m[0][3] * m[1][0];
    const float b02 = m[0][0] * m[1][2] - m[0][2] * m[1][0];
    const float b01 = m[0][0] * m[1][1] - m[0][1] * m[1][0];

    Cofactors r;
    r.c[0][0] = m[1][1] * a23 - m[1][2] * a13 + m[1][3] * a12;
    r.c[0][1] = -(m[1][0] * a23 - m[1][2] * a03 + m[1][3] * a02);
    r.c[0][2] = m[1][0] * a13 - m[1][1] * a03 + m[1][3] * a01;
    r.c[0][3] = -(m[1][0] * a12 - m[1][1] * a02 + m[1][2] * a01);
    r.c[1][0] = -(m[0][1] * a23 - m[0][2] * a13 + m[0][3] * a12);
    r.c[1][1] = m[0][0] * a23 - m[0][2] * a03 + m[0][3] * a02;
    r.c[1][2] = -(m[0][0] * a13 - m[0][1] * a03 + m[0][3] * a01);
    r.c[1][3] = m[0][0] * a12 - m[0][1] * a02 + m[0][2] * a01;
    r.c[2][0] = m[3][1] * b23 - m[3][2] * b13 + m[3][3] * b12;
    r.c[2][1] = -(m[3][0] * b23 - m[3][2] * b03 + m[3][3] * b02);
    r.c[2][2] = m[3][0] * b13 - m[3][1] * b03 + m[3][3] * b01;
    r.c[2][3] = -(m[3][0] * b12 - m[3][1] * b02 + m[3][2] * b01);
    r.c[3][0] = -(m[2][1] * b23 - m[2][2] * b13 + m[2][3] * b12);
    r.c[3][1] = m[2][0] * b23 - m[2][2] * b03 + m[2][3] * b02;
    r.c[3][2] = -(m[2][0] * b13 - m[2][1] * b03 + m[2][3] * b01);
    r.c[3][3] = m[2][0] * b12 - m[2][1] * b02 + m[2][2] * b01;
    return r;
}

// The inverse from the cofactors: the transposed cofactor matrix times the reciprocal.
inline ZolkMatrix AdjugateTimes(const Cofactors& cof, float reciprocal)
{
    ZolkMatrix out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out.m[r][c] = cof.c[c][r] * reciprocal;
    return out;
}

}  // namespace zolk::math
