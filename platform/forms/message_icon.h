#pragma once
// The message boxes' exclamation icon, drawn for the size and the device pixels it is shown at.

#include <QIcon>

// A yellow warning triangle with an exclamation mark, drawn anew for every size and
// device-pixel ratio asked for: the toolkit's own is a 32-pixel image, enlarged and blurred
// on a screen of finer pixels.
QIcon ExclamationIcon();
