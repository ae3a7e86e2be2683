/*
 * Cuts a text to fit a connection record's field.
 */
#include "TarnConnectInfo.h"

#include <cstring>

void TarnCopyRecordText(char (&field)[256], const char* text) {
    if (text == nullptr) return;
    std::strncpy(field, text, sizeof field - 1);
    // strncpy leaves a text of 255 or more characters unterminated.
    field[sizeof field - 1] = '\0';
}
