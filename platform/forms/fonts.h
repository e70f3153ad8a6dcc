#pragma once
// The program's font names on the faces of this system.

#include "platform/forms/control.h"

#include <QFont>

#include <string_view>

// "標準ゴシック" and "System" are the Japanese Gothic face; other names are taken as given.
QFont ProgramFont(std::string_view name, double points, FontWeight weight);
// The application's default font: the Gothic face, so that texts measure as Japanese text.
QFont DefaultProgramFont();
// The font of the program's command buttons, "System" 13.2 points bold; message boxes take it
// for their OK button too.
QFont ButtonFont();
