#pragma once
// The skin pack and font the build laid out in the program folder, loaded for a rendering test and
// given back when the object ends. Views that hold images must be closed before then, so keep it as
// a fixture member (it ends after TearDown) or declare it before the views.
#include <string>

#include "uikit/draw/XBMP.h"
#include "uikit/draw/XDC.h"
#include "uikit/res/UIRES.h"
#include "uikit/res/UiResourceHooks.h"

namespace testsupport {

class BuiltPack {
  public:
    BuiltPack() {
        const std::string images = std::string(MIREVO_PROGRAM_DIR) + "/HALVIK/IMAGE/";
        packed = m_pack.Open(images + "zq-pell2021.uib") == 1;
        if (packed) {
            UIRES_SetAppPack(&m_pack);
            XBMP_SetLoader(&UIRES_AppLoadImage, &UIRES_AppReleaseImage);
        }
        font = UI_LoadFont(images + "iconc.uib") == 1 ||
               UI_LoadFont("/usr/share/fonts/truetype/nanum/NanumGothic.ttf") == 1;
    }
    ~BuiltPack() {
        XBMP_SetLoader(nullptr, nullptr);
        UIRES_SetAppPack(nullptr);
        m_pack.Close();
    }
    BuiltPack(const BuiltPack&) = delete;
    BuiltPack& operator=(const BuiltPack&) = delete;

    bool packed = false; // the pack opened
    bool font = false;

  private:
    UIRES m_pack;
};

} // namespace testsupport
