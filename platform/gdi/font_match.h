// Internal: the face file fontconfig chooses for a font description.
#pragma once

#include <string>

#include "platform/gdi/wingdi.h"

namespace zolk::platform::gdi {

struct FaceChoice {
    std::string file;
    int index = 0;
    bool embolden = false;  // bold asked of a face that has no bold of its own
    bool oblique = false;  // italic asked of a face that has no italic of its own
};

// The face name (converted to UTF-8) is asked first, then a generic family from the pitch and
// family byte; weights of 600 and more ask for bold. False when no face exists at all.
bool ChooseFace(const LOGFONTW& description, FaceChoice& choice);

// The requested weight: FW_DONTCARE counts as FW_NORMAL.
inline LONG RequestedWeight(const LOGFONTW& description)
{
    return description.lfWeight <= 0 ? FW_NORMAL : description.lfWeight;
}

}  // namespace zolk::platform::gdi
