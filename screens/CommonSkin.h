#pragma once
// The skin images every screen shares, loaded from the pack right after it is opened and kept
// for the whole run.
#include "uikit/draw/XBMP.h"

#include <array>

namespace app {

struct CommonSkin {
    XBMP topBand;                   // 57, y = 0
    std::array<XBMP, 3> titleBands; // 54 start / chooser / selection, 55 update, 56 finish; y = 28
    std::array<XBMP, 6> bodies;     // 1 start / chooser, 5 selection, 7 update, 9 finish after a copy,
                                    // 10 finish after a download only, 8 finish after a failure; y = 162
    XBMP bottomBand;                // 11, y = 543
    XBMP messageBox;                // 44
    XBMP messageButtons;            // 45, cells of 210 × 50
    std::array<XBMP, 9> vehicles;   // 34 … 40, 42, 43
    std::array<XBMP, 8> listParts;  // 46 … 53
};

CommonSkin& Skin();
// The built-in vehicle picture with that pack number (34 … 40, 42, 43); null for any other number.
XBMP* VehiclePicture(int packNumber);
// Sets the sources and decodes each image once; false when any of them is missing from the pack.
bool LoadCommonSkin();
void ReleaseCommonSkin();

} // namespace app
