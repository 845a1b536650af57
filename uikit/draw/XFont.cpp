#include "uikit/draw/XFont.h"

#include "platform/Files.h"
#include "uikit/draw/XDC.h"
#include "uikit/util/UiPaths.h"

#include <cstdio>
#include <string>

namespace {

int g_presetHeights[kPresetFontCount] = {15, 17, 19, 21, 23};

bool ReadWholeFile(std::string_view path, std::vector<char>& out) {
    platform::File file;
    if (file.Open(path, platform::File::kRead) != platform::kOk) {
        return false;
    }
    const platform::FileInfo info = platform::GetFileInfo(path);
    // A font file is a few megabytes; anything far larger is not one.
    if (!info.exists || info.size == 0 || info.size > (64u << 20)) {
        return false;
    }
    out.resize(static_cast<size_t>(info.size));
    size_t done = 0;
    while (done < out.size()) {
        size_t got = 0;
        if (file.Read(out.data() + done, out.size() - done, &got) != platform::kOk || got == 0) {
            return false;
        }
        done += got;
    }
    return true;
}

int g_loadSerial = 0;
char g_fontName[32] = "iconc";

bool LoadEngine(XFontState::Engine& engine, const std::vector<char>& data, agg::glyph_rendering kind) {
    // The name is part of the glyph caches' signature: a new one per file keeps old glyphs out.
    if (!engine.load_font(g_fontName, 0, kind, data.data(), static_cast<long>(data.size()))) {
        return false;
    }
    engine.hinting(true);
    engine.flip_y(true);
    return true;
}

}  // namespace

XFontState& Font() {
    static XFontState state;
    return state;
}

void FontSetSize(double height, double width) {
    XFontState& f = Font();
    if (height < 1) {
        height = 1;
    }
    if (width < 1) {
        width = 1;
    }
    if (height != f.height || width != f.width) {
        f.grey.height(height);
        f.grey.width(width);
        f.outline.height(height);
        f.outline.width(width);
        f.height = height;
        f.width = width;
    }
}

void SetPresetFontHeight(int index, int height) {
    if (index >= 0 && index < kPresetFontCount) {
        g_presetHeights[index] = height + 3;
    }
}

int GetPresetFontHeight(int index) {
    return index >= 0 && index < kPresetFontCount ? g_presetHeights[index] : index;
}

int UI_LoadFont(std::string_view path) {
    std::vector<char> data;
    if (!ReadWholeFile(path, data)) {
        return 0;
    }
    XFontState& f = Font();
    std::snprintf(g_fontName, sizeof g_fontName, "iconc-%d", ++g_loadSerial);
    // Load into the engines before giving up the old bytes: the engines read from the buffer.
    std::vector<char> old;
    old.swap(f.data);
    f.data.swap(data);
    if (!LoadEngine(f.grey, f.data, agg::glyph_ren_agg_gray8) ||
        !LoadEngine(f.outline, f.data, agg::glyph_ren_outline)) {
        f.data.swap(old);
        if (!f.data.empty()) {
            LoadEngine(f.grey, f.data, agg::glyph_ren_agg_gray8);
            LoadEngine(f.outline, f.data, agg::glyph_ren_outline);
        }
        f.height = f.width = 0;
        return 0;
    }
    f.loaded = true;
    f.height = f.width = 0;
    return 1;
}

int UI_LoadDefaultFont() {
    const std::string user = UI_AppPath("\\USER\\FONT\\font.dat");
    if (UI_FileExists(user) && UI_LoadFont(user)) {
        return 1;
    }
    const std::string iconc = UI_ImagePath("\\iconc.uib");
    if (UI_FileExists(iconc)) {
        return UI_LoadFont(iconc);
    }
    const std::string iconb = UI_ImagePath("\\iconb.uib");
    if (UI_FileExists(iconb)) {
        return UI_LoadFont(iconb);
    }
    return 0;
}

int UI_FontLoaded() { return Font().loaded ? 1 : 0; }

void UI_UnloadFont() {
    XFontState& f = Font();
    f.loaded = false;
}
