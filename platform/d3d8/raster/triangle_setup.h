// Triangle setup and traversal: vertices snapped to 1/256 pixel, exact integer edge functions
// with the top-left rule (pixel centres at integer coordinates, as the platform defines them),
// and plane equations for every interpolated value.
#pragma once

#include "platform/d3d8/raster/vertex_processing.h"

namespace zolk::platform::raster {

// value(x, y) = at + dx * (x - originX) + dy * (y - originY)
struct Plane {
    float at, dx, dy;
    float Eval(float x, float y, float originX, float originY) const
    {
        return at + dx * (x - originX) + dy * (y - originY);
    }
};

struct Gradients {
    float originX, originY;
    Plane rhw;
    Plane z;
    Plane attributes[kMaxAttributes];  // of value * rhw, for perspective-correct interpolation
    UINT attributeCount;
    bool perspective;  // rhw differs between the vertices
    bool constantColor;  // every vertex has the same diffuse colour
    DWORD color;  // that colour when constantColor
    const Vertex* vertices[3];
    // Every pixel the triangle may shade lies in these columns and rows (inclusive).
    int firstColumn, lastColumn, firstRow, lastRow;
};

class SpanShader {
public:
    virtual void BeginTriangle(const Gradients& gradients) = 0;
    // Shades pixels x .. x + count - 1 of row y.
    virtual void ShadeSpan(int y, int x, int count, const Gradients& gradients) = 0;

    // Two triangles of one draw: true when one state serves the spans of both, which may then be
    // shaded row by row, each with its own gradients, and where they meet as one span through
    // ShadeJoinedSpan (false from it: shade them apart).
    virtual bool BeginTrianglePair(const Gradients&, const Gradients&) { return false; }
    virtual bool ShadeJoinedSpan(int, int, int) { return false; }

protected:
    ~SpanShader() = default;
};

// Rasterises the screen-space triangle inside `clip`, skipping it when `cullMode` says so. A triangle
// with a vertex that is not finite or lies beyond 2^21 pixels from the origin draws nothing.
void RasterizeTriangle(const Vertex& a, const Vertex& b, const Vertex& c, UINT attributeCount, DWORD cullMode,
                       const ViewportRect& clip, SpanShader& shader);

// Draws the triangles first[0..2] and second[0..2] (in that order) exactly as two calls of
// RasterizeTriangle would, sharing the rows between them where the shader allows.
void RasterizeTrianglePair(const Vertex* first, const Vertex* second, UINT attributeCount, DWORD cullMode,
                           const ViewportRect& clip, SpanShader& shader);

}  // namespace zolk::platform::raster
