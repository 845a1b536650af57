/*
 * Fills one shared set of skin images from numbered pack pictures. LoadCommonSkin gives each slot
 * its number before decoding it, ReleaseCommonSkin unloads the same slots, and VehiclePicture
 * hands out pointers into the set, which the caller must not delete.
 */
#include "screens/CommonSkin.h"

namespace app {
namespace {

void Set(XBMP& image, int number, int cellW = 0, int cellH = 0) {
    image.SetPackImage(number, cellW, cellH);
}

} // namespace

CommonSkin& Skin() {
    static CommonSkin skin;
    return skin;
}

namespace {
// Runs parallel to CommonSkin::vehicles, so both need the same length and order. 41 is absent:
// number 42 is found at index 7 and returns vehicles[7].
constexpr int kVehicleNumbers[] = {34, 35, 36, 37, 38, 39, 40, 42, 43};
}

XBMP* VehiclePicture(int packNumber) {
    CommonSkin& s = Skin();
    for (size_t i = 0; i < s.vehicles.size(); ++i) {
        if (kVehicleNumbers[i] == packNumber)
            return &s.vehicles[i];
    }
    return nullptr;
}

bool LoadCommonSkin() {
    CommonSkin& s = Skin();
    Set(s.topBand, 57);
    const int titles[] = {54, 55, 56};
    for (size_t i = 0; i < s.titleBands.size(); ++i)
        Set(s.titleBands[i], titles[i]);
    // Ordered by screens::Body, whose value is the index: FinishFailed = 5 gets picture 8.
    const int bodies[] = {1, 5, 7, 9, 10, 8};
    for (size_t i = 0; i < s.bodies.size(); ++i)
        Set(s.bodies[i], bodies[i]);
    Set(s.bottomBand, 11);
    Set(s.messageBox, 44);
    Set(s.messageButtons, 45, 210, 50);
    for (size_t i = 0; i < s.vehicles.size(); ++i)
        Set(s.vehicles[i], kVehicleNumbers[i]);
    for (size_t i = 0; i < s.listParts.size(); ++i)
        Set(s.listParts[i], 46 + static_cast<int>(i));

    bool all = s.topBand.Load() && s.bottomBand.Load() && s.messageBox.Load() && s.messageButtons.Load();
    // Load() stands left of && so that an image is still tried after an earlier one failed.
    for (auto& image : s.titleBands)
        all = image.Load() && all;
    for (auto& image : s.bodies)
        all = image.Load() && all;
    for (auto& image : s.vehicles)
        all = image.Load() && all;
    for (auto& image : s.listParts)
        all = image.Load() && all;
    return all;
}

void ReleaseCommonSkin() {
    CommonSkin& s = Skin();
    for (XBMP* image : {&s.topBand, &s.bottomBand, &s.messageBox, &s.messageButtons})
        image->Unload();
    for (auto& image : s.titleBands)
        image.Unload();
    for (auto& image : s.bodies)
        image.Unload();
    for (auto& image : s.vehicles)
        image.Unload();
    for (auto& image : s.listParts)
        image.Unload();
}

} // namespace app
