#pragma once
// Modal message boxes: caption, icon and one OK button.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

constexpr int16_t MB_OK = 0;
constexpr int16_t MB_ICONEXCLAMATION = 48;

// Shows the box and returns when the user has closed it (1, the OK button).
int16_t MsgBox(std::string_view prompt, int16_t style, std::string_view title);

// Test seam: while recording, boxes are not shown; each is answered with OK at once and kept.
struct RecordedMessage {
    std::string prompt;
    int16_t style;
    std::string title;
};
void RecordMessageBoxesForTesting(bool on);
std::vector<RecordedMessage>& RecordedMessageBoxes();
