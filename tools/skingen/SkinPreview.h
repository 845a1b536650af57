#pragma once
// Renders each screen's composition (bands, body, buttons, pictures and sample texts at the
// places the screens use) from the generated PNG files, to judge the skin by eye.
#include <string>

// Writes skin-preview-<screen>.png files into outDir, reading pictures from skinDir. The number
// of previews written, 0 on failure.
int WriteSkinPreviews(const std::string& skinDir, const std::string& outDir);
