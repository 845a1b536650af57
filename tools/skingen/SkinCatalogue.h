#pragma once
// The default skin's pictures by pack number. The pack takes the files of a folder in name
// order as images 1, 2, 3 …, so every picture is written as "NN-name.png" and every number up
// to the last is filled (unused numbers with a small placeholder).
#include <functional>
#include <string>
#include <vector>

class XDC;

struct SkinPicture {
    int number = 0;
    std::string name; // without the number and extension
    int width = 0;
    int height = 0;
    bool transparent = false;
    std::function<void(XDC&)> paint;
};

// The main screen's animation strip (frames 50 pixels wide).
constexpr int kMainAnimationNumber = 58;

// Every picture, numbers 1 … kMainAnimationNumber, placeholders included, in number order.
std::vector<SkinPicture> SkinPictures();
std::string SkinFileName(const SkinPicture& picture); // "NN-name.png"
