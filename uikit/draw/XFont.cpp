/*
 * Keeps one font state for the whole program: the font files read so far, plus a grey and an
 * outline engine that are loaded and sized as a pair. Loading finds or reads the file, then opens
 * it in both engines, and only success makes it current. Drawing code sets the size before using
 * glyphs, which costs little while the size is unchanged.
 */
#include "uikit/draw/XFont.h"

#include "base/AppPaths.h"
#include "platform/Files.h"
#include "uikit/draw/XDC.h"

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
    // A read may deliver less than requested, so it repeats until the buffer is full; an early end
    // of file counts as failure.
    while (done < out.size()) {
        size_t got = 0;
        if (file.Read(out.data() + done, out.size() - done, &got) != platform::kOk || got == 0) {
            return false;
        }
        done += got;
    }
    return true;
}

bool LoadEngine(XFontState::Engine& engine, const XFontState::File& file, agg::glyph_rendering kind) {
    // FreeType reads from this memory without copying it, so the file's bytes must outlive the
    // engine's use of the face.
    if (!engine.load_font(file.name.c_str(), 0, kind, file.data.data(),
                          static_cast<long>(file.data.size()))) {
        return false;
    }
    engine.hinting(true);
    // Glyphs are turned over because the target's rows run from top to bottom.
    engine.flip_y(true);
    return true;
}

// The loaded copy of the file at path, reading it on first use; null when it cannot be read.
const XFontState::File* FontFile(std::string_view path) {
    XFontState& f = Font();
    for (const auto& file : f.files) {
        if (file->path == path) {
            return file.get();
        }
    }
    auto file = std::make_unique<XFontState::File>();
    if (!ReadWholeFile(path, file->data)) {
        return nullptr;
    }
    file->path.assign(path);
    // AGG recognises faces it has already opened by name, so each file needs a different one: the
    // first is iconc-1.
    file->name = "iconc-" + std::to_string(f.files.size() + 1);
    // Entries are held by pointer, so addresses handed out earlier, such as the current font,
    // survive growth of the list.
    f.files.push_back(std::move(file));
    return f.files.back().get();
}

} // namespace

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
    // Compared after clamping to 1, so repeated requests below 1 do not resize the engines again.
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
    // Any other index is returned as it is, which lets 5 and above serve directly as pixel
    // heights.
    return index >= 0 && index < kPresetFontCount ? g_presetHeights[index] : index;
}

int UI_LoadFont(std::string_view path) {
    const XFontState::File* file = FontFile(path);
    if (file == nullptr) {
        return 0;
    }
    XFontState& f = Font();
    // Sizes passed to the engines are at least 1, so zero matches none of them and the next
    // FontSetSize must apply its size to the newly loaded face.
    f.height = f.width = 0;
    if (LoadEngine(f.grey, *file, agg::glyph_ren_agg_gray8) &&
        LoadEngine(f.outline, *file, agg::glyph_ren_outline)) {
        f.current = file;
        f.loaded = true;
        return 1;
    }
    // Not a font FreeType can use: go back to the previous one, if any.
    f.loaded = f.current != nullptr && LoadEngine(f.grey, *f.current, agg::glyph_ren_agg_gray8) &&
               LoadEngine(f.outline, *f.current, agg::glyph_ren_outline);
    return 0;
}

int UI_LoadDefaultFont() {
    const std::string user = UI_AppPath("\\USER\\FONT\\font.dat");
    // A user font that exists but fails to load falls through to the image folder. There, the
    // first file found decides the result.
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

int UI_FontLoaded() {
    return Font().loaded ? 1 : 0;
}

void UI_UnloadFont() {
    XFontState& f = Font();
    // Only the flag changes; the file data stays in memory, so loading the same path again needs
    // no disk read.
    f.loaded = false;
}
