#pragma once
// The parts every full screen draws the same way: the skinned frame bands, the program version in
// the top band, and the three title-bar buttons.
#include <functional>

class XDC;
class UICC;
class XBMP;

namespace screens {

// Which title band and body picture a screen uses (app::CommonSkin's slots).
enum class TitleBand { Start = 0, Update = 1, Finish = 2 }; // Start: also the vehicle selection
enum class Body {
    Start = 0,
    Selection = 1,
    Update = 2,
    FinishCopied = 3,
    FinishPcOnly = 4,
    FinishFailed = 5
};

// Top band (57) at y 0, the title band at 28, the body at 162, the bottom band (11) at 543.
void DrawScreenFrame(XDC& dc, TitleBand title, Body body);
// "ver. %d" with the program's version, white, font 15, in (195, 8)–(335, 28).
void DrawVersionText(XDC& dc);
// The identifiers a screen gives its title bar's buttons; 0 leaves that button out.
struct TitleBarIds {
    int home = 0;
    int minimise = 0;
    int close = 0;
};
// Home (808, 0; picture 19), minimise (834, 0; 20) and close (860, 0; 14), 26 × 36 each, visible
// and enabled.
void AddTitleBarButtons(UICC& bar, const TitleBarIds& ids);
// A click on the title bar's minimise or close (or another button with close's identifier), the
// same on every screen: minimise at once; close runs `close`, or without one asks and ends the
// program, reporting the last run as it ended (a cancel when there was none). True when the click was one of
// them; home is the screen's own.
bool HandleTitleBarClick(int widgetId, const TitleBarIds& ids, const std::function<void()>& close = {});

// The close buttons' exit: the question (unless the user has already said so), then the result
// report with this code and message and the end of the session (the access token read under the
// state's lock).
void ExitWithReport(int code, const char* message, bool ask = true);
// The message of every exit that is not the end of a successful update.
inline constexpr const char* kUserCancelled = "The user canceled the download.";

// The vehicle picture of the selection and update screens at (64, 220): as it is when it fits the
// 290 × 150 area, else shrunk to fit (a larger server picture would cover the texts beside it).
void DrawVehiclePicture(XDC& dc, XBMP& picture);

} // namespace screens
