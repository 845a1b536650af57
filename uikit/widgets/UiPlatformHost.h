#pragma once
// Binds the toolkit to the platform's window services (platform/Ui.h). Called once by the shell
// after UiInit; kept apart so that programs without a window never link the platform UI.
void UI_UsePlatformHost();
