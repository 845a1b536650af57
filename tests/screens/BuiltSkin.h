#pragma once
// The skin the build laid out in the program folder (pack, shared images) and its font, loaded for a
// rendering test and given back when the object ends. Views that hold images must be closed before
// then, so keep it as a fixture member (it ends after TearDown) or declare it before the views.
#include <string>

#include "screens/CommonSkin.h"
#include "uikit/draw/XBMP.h"
#include "uikit/draw/XDC.h"
#include "uikit/res/UIRES.h"
#include "uikit/res/UiResourceHooks.h"

class BuiltSkin {
  public:
    BuiltSkin() {
        const std::string images = std::string(MIREVO_PROGRAM_DIR) + "/HALVIK/IMAGE/";
        packed = m_pack.Open(images + "zq-pell2021.uib") == 1;
        if (packed) {
            UIRES_SetAppPack(&m_pack);
            XBMP_SetLoader(&UIRES_AppLoadImage, &UIRES_AppReleaseImage);
            skinned = app::LoadCommonSkin();
        }
        font = UI_LoadFont(images + "iconc.uib") == 1 ||
               UI_LoadFont("/usr/share/fonts/truetype/nanum/NanumGothic.ttf") == 1;
    }
    ~BuiltSkin() {
        app::ReleaseCommonSkin();
        XBMP_SetLoader(nullptr, nullptr);
        UIRES_SetAppPack(nullptr);
        m_pack.Close();
    }
    BuiltSkin(const BuiltSkin&) = delete;
    BuiltSkin& operator=(const BuiltSkin&) = delete;

    bool packed = false;  // the pack opened
    bool skinned = false; // … and every shared image decoded
    bool font = false;

  private:
    UIRES m_pack;
};
