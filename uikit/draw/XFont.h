#pragma once
// The toolkit's one font: a TrueType file held in memory and loaded into two AGG FreeType
// engines (8-bit grey glyphs for text, outlines for large vector text), both hinted, with their
// glyph caches. Toolkit-wide and unlocked: UI thread only. Internal to the drawing library.
#include <agg_font_cache_manager.h>
#include <agg_font_freetype.h>

#include <memory>
#include <string>
#include <vector>

struct XFontState {
    using Engine = agg::font_engine_freetype_int32;
    using Cache = agg::font_cache_manager<Engine>;

    Engine grey{32};
    Cache greyCache{grey, 32};
    Engine outline{32};
    Cache outlineCache{outline, 8};
    // Every font file loaded so far, by path, with the name its faces carry in the engines. The
    // engines keep faces by name and read them from these bytes, so the bytes live as long as
    // the engines do and a file loaded again reuses its bytes and name.
    struct File {
        std::string path;
        std::string name;
        std::vector<char> data;
    };
    std::vector<std::unique_ptr<File>> files;
    const File* current = nullptr;
    bool loaded = false;
    double height = 0; // what the engines were last set to
    double width = 0;
};

XFontState& Font();
// Sets both engines to height × width pixels when they differ from what they hold.
void FontSetSize(double height, double width);
