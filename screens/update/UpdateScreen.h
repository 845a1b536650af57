#pragma once
// Opening the update screen (DLG_CAR_INFO) and the process-wide seams that reach it.
namespace screens {

// Shows a new update screen as the root view (the screen that left has closed itself).
void OpenUpdateScreen();

// Registers OpenUpdateScreen for ScreenKind::Update and plugs the controller's callbacks into the
// download engine and the media workers, the wait-popup closer for the workers, and the download
// folder's preparation step. Once at start-up, on the UI thread.
void RegisterUpdateScreen();

} // namespace screens
