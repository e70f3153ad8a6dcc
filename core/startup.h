#pragma once
// The program's entry routine.

// Checks the version, loads the settings, prepares and shows the main window and brings up the
// first page. Returns with the main window running, or with nothing made after the version
// message.
void StartUp();
