// The engine through which every conversion and resampling of texels passes.
#pragma once

#include "zolk/blit/blit_plan.h"
#include "zolk/format/blit_endpoint.h"
#include "zolk/format/pixel_codec.h"

namespace zolk {

class Blitter {
public:
    // Moves the source region into the destination region, converting the format and resampling
    // with `filter` (one ZOLK_FILTER_* code with optional flags; never ZOLK_DEFAULT). Sets the
    // destination's `dither` from the filter. Only the destination region is written.
    [[nodiscard]] HRESULT Blit(BlitEndpoint& destination, const BlitEndpoint& source, DWORD filter);

    // What the transfer paths work with while a blit runs.
    PixelCodec& Source() const { return *m_source; }
    PixelCodec& Destination() const { return *m_destination; }
    DWORD Filter() const { return m_filter; }
    const BlitPlan& Plan() const { return m_plan; }

private:
    HRESULT Run(BlitEndpoint& destination, const BlitEndpoint& source);

    PixelCodecPtr m_source;
    PixelCodecPtr m_destination;
    DWORD m_filter = 0;
    BlitPlan m_plan;
};

}  // namespace zolk
