#include "platform/window/stock_objects.h"

#include <iterator>

#include "platform/gdi/wingdi.h"

namespace {

// Each stock object is a distinct address that lives as long as the process.
struct StockObject {
    int index;
};
constexpr StockObject kStockBrushes[] = {{WHITE_BRUSH},  {LTGRAY_BRUSH}, {GRAY_BRUSH},
                                         {DKGRAY_BRUSH}, {BLACK_BRUSH},  {NULL_BRUSH}};

}  // namespace

// The brushes are the window system's; every other stock object (the fonts) is GDI's.
HGDIOBJ WINAPI GetStockObject(int i)
{
    if (i < 0 || i >= static_cast<int>(std::size(kStockBrushes)))
        return ZolkPlatformGdiStockObject(i);
    return const_cast<StockObject*>(&kStockBrushes[i]);
}
