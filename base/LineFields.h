#pragma once
// In-place line parsing for record files.

// Removes leading blanks and tabs (shifting the text left) and trailing blanks, tabs, CR and LF.
char* UI_Trim(char* text);
// Cuts text in place at each separator into at most max fields (the last keeps the rest),
// stopping at the first CR or LF. Returns the number of fields; an empty text gives one empty field.
int UI_Split(char* text, char separator, char** fields, int max);
