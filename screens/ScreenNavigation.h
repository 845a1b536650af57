#pragma once
// How the screens reach each other. Each screen module registers the function that opens it (and
// the wait popup its operations) at start-up; a screen that leaves calls ShowScreen for the next
// one. Screens never include each other, so each can be built and tested on its own; an
// unregistered screen is logged and not shown. User-interface thread only.
#include <string>

#include "uikit/views/UiViews.h"

namespace screens {

enum class ScreenKind { Main, DriveChooser, VehicleSelect, Update, Finish };

using ScreenOpener = void (*)();
void SetScreenOpener(ScreenKind kind, ScreenOpener opener); // nullptr unregisters
void ShowScreen(ScreenKind kind);

// Makes a full screen the bottom view (current again whenever a popup over it closes), shows and
// activates it and redraws.
void ShowAsScreen(UI_VW& view);

// The one view of a kind that exists at most once (a screen or the wait popup): made on demand,
// forgotten however it goes (closed here, or destroyed by the toolkit with every view at exit).
template <class View> class ScreenSlot {
  public:
    // The view while it exists, else null.
    static View* Get() { return s_view; }
    // The view, made first when there is none.
    static View& Make() {
        if (s_view == nullptr) {
            s_view = UI_Create<Owned>();
        }
        return *s_view;
    }
    // Forgets the view and hands it over (the caller ends it); null when there is none.
    static View* Release() {
        View* view = s_view;
        s_view = nullptr;
        return view;
    }
    // Forgets and closes the view; false when there was none.
    static bool Close() {
        View* view = Release();
        if (view == nullptr) {
            return false;
        }
        UI_Close(view);
        return true;
    }

  private:
    class Owned final : public View {
      public:
        ~Owned() override {
            if (s_view == this) {
                s_view = nullptr;
            }
        }
    };
    static inline View* s_view = nullptr;
};

// Set by the main screen when it leaves by itself because the medium carries a record; the vehicle
// selection screen takes it once as it opens (its model list then follows the medium's codes).
void SetLeftMainFromMedium();
bool TakeLeftMainFromMedium();

// Going home: re-scans the removable drives with a throw-away list (which also selects the only
// one) and shows the drive chooser when there are two or more, else the main screen.
void GoHome();

// The wait popup (DLG_WAIT_PROGRESS): one at a time; opening while one is open keeps it and its
// texts. Without registered operations the calls do nothing. A popup over work that may never end
// (a server that does not answer) offers to end the program; one over work that must not be cut
// (formatting, clearing) does not.
enum class WaitClose { No, AsksToQuit };
struct WaitPopupOps {
    void (*open)(const std::string& line1, const std::string& line2, WaitClose close) = nullptr;
    void (*setTexts)(const std::string& line1, const std::string& line2) = nullptr;
    void (*close)() = nullptr;
    bool (*isOpen)() = nullptr;
};
void SetWaitPopupOps(const WaitPopupOps& ops);
void OpenWaitPopup(const std::string& line1, const std::string& line2 = "", WaitClose close = WaitClose::No);
void SetWaitTexts(const std::string& line1, const std::string& line2 = "");
void CloseWaitPopup();
bool IsWaitPopupOpen();

} // namespace screens
