#pragma once
// Every failure the program reports: its own text, the caption "エラー", the exclamation icon
// and one OK button.

#include <string_view>

void ShowErrorMessage(std::string_view text);
