#pragma once
// The toolkit's quit flag and tick clock. The quit flag is read by worker threads.
#include <cstdint>

void UI_SetQuit(int flag);
int UI_IsQuitting();

void UI_SetTickInterval(int ms); // the main timer's period (default 1000)
void UI_Tick();
uint32_t UI_TickCount();
uint32_t UI_SecondsToTicks(int seconds); // seconds × 1000 / interval, at least 1
