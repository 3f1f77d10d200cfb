#include "platform/d3d8/raster/triangle_setup.h"

#include <algorithm>
#include <cmath>

#include "platform/d3d8/raster/fast_paths.h"

namespace zolk::platform::raster {
namespace {

constexpr int kSubpixelBits = 8;
constexpr LONGLONG kOne = LONGLONG(1) << kSubpixelBits;

// The edge arithmetic is exact in 64 bits for snapped coordinates of magnitude up to 2^29 (2^21
// pixels): differences stay within 2^30, so the area and every edge value, a sum of two products
// of at most 2^60 and 2^59, stay within 2^61, and every row and column walked lies between the
// vertices. The vertex processor clips to a guard band far inside this range; a vertex beyond it,
// or not finite, has no exact edges, and its triangle is dropped.
constexpr double kMaxSnapped = double(LONGLONG(1) << 29);

// The vertex coordinate in 1/256 pixel, or false when it is outside the proven range.
bool Snap(float coordinate, LONGLONG& snapped)
{
    const double scaled = double(coordinate) * kOne;
    if (!(std::fabs(scaled) <= kMaxSnapped))  // also false for NaN
        return false;
    snapped = std::llround(scaled);
    return true;
}

LONGLONG FloorDiv(LONGLONG a, LONGLONG b)  // b > 0
{
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}
LONGLONG CeilDiv(LONGLONG a, LONGLONG b) { return -FloorDiv(-a, b); }

struct Edge {
    LONGLONG ax, ay, dx, dy, bias;

    Edge(LONGLONG x0, LONGLONG y0, LONGLONG x1, LONGLONG y1) : ax(x0), ay(y0), dx(x1 - x0), dy(y1 - y0)
    {
        // With clockwise order (y down) the inside is E >= 0; pixels exactly on an edge belong to
        // the triangle only when it is a top or a left edge.
        const bool topLeft = dy < 0 || (dy == 0 && dx > 0);
        bias = topLeft ? 0 : 1;
    }

    // Narrows [first, last] to the pixels of row `y` (fixed point) on the inside of the edge.
    void Limit(LONGLONG y, LONGLONG& first, LONGLONG& last) const
    {
        const LONGLONG k = dx * (y - ay) + dy * ax - bias;  // E(px) = k - dy * 256 * px
        if (dy < 0)
            first = std::max(first, CeilDiv(-k, -dy * kOne));
        else if (dy > 0)
            last = std::min(last, FloorDiv(k, dy * kOne));
        else if (k < 0)
            last = first - 1;
    }
};

// Edge::Limit for consecutive rows without a division per row: the bound is a quotient whose
// numerator moves by the same amount every row, so quotient and remainder are stepped instead.
class EdgeStepper {
public:
    EdgeStepper() = default;
    EdgeStepper(const Edge& edge, LONGLONG firstRow)
    {
        const LONGLONG k = edge.dx * (firstRow * kOne - edge.ay) + edge.dy * edge.ax - edge.bias;
        const LONGLONG step = edge.dx * kOne;  // how k grows from row to row
        if (edge.dy == 0) {
            kind_ = kAbove;
            numerator_ = k;
            stepQuotient_ = step;
            return;
        }
        // The bound is floor(numerator / divisor), or its ceiling for a first column, with a
        // positive divisor and a numerator that grows by `growth` per row.
        const bool limitsFirst = edge.dy < 0;
        kind_ = limitsFirst ? kFirst : kLast;
        divisor_ = (limitsFirst ? -edge.dy : edge.dy) * kOne;
        const LONGLONG numerator = limitsFirst ? -k : k;
        const LONGLONG growth = limitsFirst ? -step : step;
        stepQuotient_ = FloorDiv(growth, divisor_);
        stepRemainder_ = growth - stepQuotient_ * divisor_;
        quotient_ = FloorDiv(numerator, divisor_);
        remainder_ = numerator - quotient_ * divisor_;
    }

    void Limit(LONGLONG& first, LONGLONG& last) const
    {
        switch (kind_) {
        case kFirst:
            first = std::max(first, quotient_ + (remainder_ != 0));
            break;
        case kLast:
            last = std::min(last, quotient_);
            break;
        default:
            if (numerator_ < 0)
                last = first - 1;
            break;
        }
    }

    void NextRow()
    {
        if (kind_ == kAbove) {
            numerator_ += stepQuotient_;
            return;
        }
        quotient_ += stepQuotient_;
        remainder_ += stepRemainder_;
        if (remainder_ >= divisor_) {
            ++quotient_;
            remainder_ -= divisor_;
        }
    }

private:
    enum Kind { kFirst, kLast, kAbove };
    Kind kind_ = kAbove;
    LONGLONG numerator_ = 0;  // kAbove: k itself
    LONGLONG divisor_ = 1;
    LONGLONG quotient_ = 0, remainder_ = 0;  // floor(numerator / divisor) and the rest, 0 <= rest < divisor
    LONGLONG stepQuotient_ = 0, stepRemainder_ = 0;
};

Plane MakePlane(const double q[3], const double x[3], const double y[3], double area)
{
    const double dx = ((q[1] - q[0]) * (y[2] - y[0]) - (q[2] - q[0]) * (y[1] - y[0])) / area;
    const double dy = ((q[2] - q[0]) * (x[1] - x[0]) - (q[1] - q[0]) * (x[2] - x[0])) / area;
    return Plane{float(q[0]), float(dx), float(dy)};
}

DWORD PackColor(const float* attributes)
{
    const auto byte = [](float v) { return DWORD(std::clamp(v, 0.0f, 255.0f) + 0.5f); };
    return (byte(attributes[0]) << 24) | (byte(attributes[1]) << 16) | (byte(attributes[2]) << 8) | byte(attributes[3]);
}

// One triangle from setup to its spans, row by row.
class TriangleWalk {
public:
    // False when the triangle draws nothing: degenerate, culled or outside `clip`.
    bool Setup(const Vertex& a, const Vertex& b, const Vertex& c, UINT attributeCount, DWORD cullMode,
               const ViewportRect& clip);

    const Gradients& Planes() const { return g_; }
    LONGLONG FirstRow() const { return rowFirst_; }
    LONGLONG LastRow() const { return rowLast_; }

    // Every span, each edge bound found by division on its row.
    void ShadeDividing(SpanShader& shader) const;

    // The span of each row in turn from FirstRow() on, the edges stepped: false when it is empty.
    void StartStepping();
    bool NextSpan(int& x, int& count);

private:
    Gradients g_;
    LONGLONG X_[3], Y_[3];
    LONGLONG rowFirst_ = 0, rowLast_ = -1, columnFirst_ = 0, columnLast_ = -1;
    EdgeStepper steppers_[3];
};

bool TriangleWalk::Setup(const Vertex& a, const Vertex& b, const Vertex& c, UINT attributeCount, DWORD cullMode,
                         const ViewportRect& clip)
{
    const Vertex* v[3] = {&a, &b, &c};
    LONGLONG* X = X_;
    LONGLONG* Y = Y_;
    for (int i = 0; i < 3; ++i)
        if (!Snap(v[i]->position[0], X[i]) || !Snap(v[i]->position[1], Y[i]))
            return false;
    LONGLONG area = (X[1] - X[0]) * (Y[2] - Y[0]) - (X[2] - X[0]) * (Y[1] - Y[0]);
    if (area == 0)
        return false;
    // Positive area is clockwise on the screen.
    if ((cullMode == D3DCULL_CW && area > 0) || (cullMode == D3DCULL_CCW && area < 0))
        return false;
    if (area < 0) {
        std::swap(v[1], v[2]);
        std::swap(X[1], X[2]);
        std::swap(Y[1], Y[2]);
        area = -area;
    }

    const LONGLONG minY = std::min({Y[0], Y[1], Y[2]});
    const LONGLONG maxY = std::max({Y[0], Y[1], Y[2]});
    const LONGLONG minX = std::min({X[0], X[1], X[2]});
    const LONGLONG maxX = std::max({X[0], X[1], X[2]});
    rowFirst_ = std::max<LONGLONG>(CeilDiv(minY, kOne), clip.top);
    rowLast_ = std::min<LONGLONG>(FloorDiv(maxY, kOne), clip.bottom - 1);
    columnFirst_ = std::max<LONGLONG>(CeilDiv(minX, kOne), clip.left);
    columnLast_ = std::min<LONGLONG>(FloorDiv(maxX, kOne), clip.right - 1);
    if (rowFirst_ > rowLast_ || columnFirst_ > columnLast_)
        return false;

    Gradients& g = g_;
    double x[3], y[3], q[3];
    for (int i = 0; i < 3; ++i) {
        x[i] = double(X[i]) / kOne;
        y[i] = double(Y[i]) / kOne;
    }
    const double areaPixels = double(area) / double(kOne * kOne);
    g.originX = float(x[0]);
    g.originY = float(y[0]);
    g.vertices[0] = v[0];
    g.vertices[1] = v[1];
    g.vertices[2] = v[2];
    g.firstColumn = int(columnFirst_);
    g.lastColumn = int(columnLast_);
    g.firstRow = int(rowFirst_);
    g.lastRow = int(rowLast_);
    for (int i = 0; i < 3; ++i)
        q[i] = v[i]->position[3];
    g.rhw = MakePlane(q, x, y, areaPixels);
    g.perspective = !(q[0] == q[1] && q[1] == q[2]);
    for (int i = 0; i < 3; ++i)
        q[i] = v[i]->position[2];
    g.z = MakePlane(q, x, y, areaPixels);
    g.attributeCount = attributeCount;
    for (UINT k = 0; k < attributeCount; ++k) {
        for (int i = 0; i < 3; ++i)
            q[i] = double(v[i]->attributes[k]) * v[i]->position[3];
        g.attributes[k] = MakePlane(q, x, y, areaPixels);
    }
    g.color = PackColor(v[0]->attributes);
    g.constantColor = g.color == PackColor(v[1]->attributes) && g.color == PackColor(v[2]->attributes);
    return true;
}

void TriangleWalk::ShadeDividing(SpanShader& shader) const
{
    const Edge edges[3] = {Edge(X_[0], Y_[0], X_[1], Y_[1]), Edge(X_[1], Y_[1], X_[2], Y_[2]),
                           Edge(X_[2], Y_[2], X_[0], Y_[0])};
    for (LONGLONG row = rowFirst_; row <= rowLast_; ++row) {
        LONGLONG first = columnFirst_, last = columnLast_;
        for (const Edge& e : edges)
            e.Limit(row * kOne, first, last);
        if (first <= last)
            shader.ShadeSpan(int(row), int(first), int(last - first + 1), g_);
    }
}

void TriangleWalk::StartStepping()
{
    const Edge edges[3] = {Edge(X_[0], Y_[0], X_[1], Y_[1]), Edge(X_[1], Y_[1], X_[2], Y_[2]),
                           Edge(X_[2], Y_[2], X_[0], Y_[0])};
    for (int i = 0; i < 3; ++i)
        steppers_[i] = EdgeStepper(edges[i], rowFirst_);
}

bool TriangleWalk::NextSpan(int& x, int& count)
{
    LONGLONG first = columnFirst_, last = columnLast_;
    for (EdgeStepper& stepper : steppers_) {
        stepper.Limit(first, last);
        stepper.NextRow();
    }
    x = int(first);
    count = int(last - first + 1);
    return first <= last;
}

void Shade(TriangleWalk& walk, SpanShader& shader)
{
    shader.BeginTriangle(walk.Planes());
    if (!FastPathsEnabled()) {
        walk.ShadeDividing(shader);
        return;
    }
    walk.StartStepping();
    for (LONGLONG row = walk.FirstRow(); row <= walk.LastRow(); ++row) {
        int x, count;
        if (walk.NextSpan(x, count))
            shader.ShadeSpan(int(row), x, count, walk.Planes());
    }
}

}  // namespace

void RasterizeTriangle(const Vertex& a, const Vertex& b, const Vertex& c, UINT attributeCount, DWORD cullMode,
                       const ViewportRect& clip, SpanShader& shader)
{
    TriangleWalk walk;
    if (walk.Setup(a, b, c, attributeCount, cullMode, clip))
        Shade(walk, shader);
}

void RasterizeTrianglePair(const Vertex* first, const Vertex* second, UINT attributeCount, DWORD cullMode,
                           const ViewportRect& clip, SpanShader& shader)
{
    TriangleWalk walks[2];
    const bool drawn[2] = {walks[0].Setup(first[0], first[1], first[2], attributeCount, cullMode, clip),
                           walks[1].Setup(second[0], second[1], second[2], attributeCount, cullMode, clip)};
    if (!drawn[0] || !drawn[1] || !FastPathsEnabled() ||
        !shader.BeginTrianglePair(walks[0].Planes(), walks[1].Planes())) {
        for (int t = 0; t < 2; ++t)
            if (drawn[t])
                Shade(walks[t], shader);
        return;
    }
    // Each pixel is shaded in its row only, first triangle before second, so walking the rows of
    // both together keeps the order of every pixel's writes.
    walks[0].StartStepping();
    walks[1].StartStepping();
    const LONGLONG lastRow = std::max(walks[0].LastRow(), walks[1].LastRow());
    for (LONGLONG row = std::min(walks[0].FirstRow(), walks[1].FirstRow()); row <= lastRow; ++row) {
        int x[2], count[2];
        bool has[2];
        for (int t = 0; t < 2; ++t)
            has[t] = row >= walks[t].FirstRow() && row <= walks[t].LastRow() && walks[t].NextSpan(x[t], count[t]);
        if (has[0] && has[1]) {
            const int left = x[0] < x[1] ? 0 : 1;
            if (x[left] + count[left] == x[1 - left] && shader.ShadeJoinedSpan(int(row), x[left], count[0] + count[1]))
                continue;
        }
        for (int t = 0; t < 2; ++t)
            if (has[t])
                shader.ShadeSpan(int(row), x[t], count[t], walks[t].Planes());
    }
}

}  // namespace zolk::platform::raster
