/*
 * Parses a line inside the caller's own buffer, without allocating, so the text must be writable.
 */
#include "base/LineFields.h"

#include <cstring>

char* UI_Trim(char* text) {
    if (!text)
        return text;
    size_t start = 0;
    while (text[start] == ' ' || text[start] == '\t')
        ++start;
    size_t length = strlen(text + start);
    // Source and target overlap, which rules out memcpy; the + 1 carries the terminator along.
    memmove(text, text + start, length + 1);
    while (length > 0) {
        char c = text[length - 1];
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
            break;
        text[--length] = 0;
    }
    return text;
}

int UI_Split(char* text, char separator, char** fields, int max) {
    if (!text || !fields || max < 1)
        return 0;
    // Without a CR or LF this is the position of the terminator, so the write stays inside the
    // text.
    char* end = text + strcspn(text, "\r\n");
    *end = 0;
    int count = 0;
    fields[count++] = text;
    // Stops cutting at max fields: "a;b;c" with max 2 gives "a" and "b;c".
    for (char* p = text; *p && count < max; ++p) {
        if (*p == separator) {
            *p = 0;
            fields[count++] = p + 1;
        }
    }
    return count;
}
