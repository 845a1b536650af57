#pragma once
// The three commands of uibpack. Each returns the process exit code: 0 success, 1 failure (a
// message has been written to `err`).
#include <iosfwd>
#include <string>

// Files of dir (not its subfolders) become the pack's images: names without extension, sorted,
// numbered 1, 2, 3 … in that order. Every BMP, PNG and JPEG is decoded first, so a pack never
// ships a picture the program cannot show.
int UibpackBuild(const std::string& dir, const std::string& outPath, std::ostream& out, std::ostream& err);

// One line per entry: number, name, type, offset, size, and for images width × height and layout.
// Fails (after listing everything) when an image does not decode.
int UibpackList(const std::string& packPath, std::ostream& out, std::ostream& err);

// Decodes image NUMBER (1-based) or NAME and writes it as a top-down PNG.
int UibpackExtract(const std::string& packPath, const std::string& which, const std::string& outPath,
                   std::ostream& err);
