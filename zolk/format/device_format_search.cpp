// ChooseNearestDeviceFormat: the nearest-format search over the whole table, limited to what a
// device accepts.
#include "platform/d3d8/d3d8.h"
#include "zolk/core/com_ptr.h"
#include "zolk/core/debug_mute.h"
#include "zolk/format/format_info.h"

namespace zolk {
namespace {

// What CheckDeviceFormat needs to know about the device.
struct DeviceQuery {
    ComPtr<IDirect3D8> direct3d;
    UINT adapter = 0;
    D3DDEVTYPE deviceType = D3DDEVTYPE_HAL;
    D3DFORMAT adapterFormat = D3DFMT_UNKNOWN;
};

// A device that cannot describe itself is treated as one that supports nothing.
bool DescribeDevice(IDirect3DDevice8* device, DeviceQuery& query)
{
    if (FAILED(device->GetDirect3D(query.direct3d.ReleaseAndGetAddressOf())) || !query.direct3d)
        return false;
    D3DCAPS8 caps{};
    if (FAILED(device->GetDeviceCaps(&caps)))
        return false;
    D3DDISPLAYMODE mode{};
    if (FAILED(device->GetDisplayMode(&mode)))
        return false;
    query.adapter = caps.AdapterOrdinal;
    query.deviceType = caps.DeviceType;
    query.adapterFormat = mode.Format;
    return true;
}

}  // namespace

D3DFORMAT ChooseNearestDeviceFormat(IDirect3DDevice8* device, DWORD usage, D3DRESOURCETYPE resourceType,
                                    const FormatInfo& requested)
{
    // Formats the device lacks make its debug runtime complain; here they are expected.
    ScopedDebugMute mute;

    DeviceQuery query;
    if (device && !DescribeDevice(device, query))
        return D3DFMT_UNKNOWN;

    UINT bestScore = UNUSABLE_SCORE;
    const FormatInfo* best = &LookupFormatInfo(D3DFMT_UNKNOWN);
    for (const FormatInfo& row : FormatTable()) {
        if (row.format == D3DFMT_UNKNOWN)
            continue;
        if (device &&
            FAILED(query.direct3d->CheckDeviceFormat(query.adapter, query.deviceType, query.adapterFormat, usage,
                                                     resourceType, row.format)))
            continue;
        // An exact match is taken even when the format is never offered as a substitute.
        if (row.format == requested.format)
            return row.format;
        if (!row.deviceCandidate)
            continue;
        const UINT score = ScoreFormatMatch(requested, row);
        if (score == UNUSABLE_SCORE)
            continue;
        if (score < bestScore || (score == bestScore && row.bitsPerPixel < best->bitsPerPixel)) {
            bestScore = score;
            best = &row;
        }
    }
    return best->format;
}

}  // namespace zolk
