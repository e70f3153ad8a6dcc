#pragma once
// The grid layouts of the main window.

// Fills LayoutWidth and LayoutHeight from the cell pitch of each layout.
void FillLayoutTables();

// Puts the layout whose flag is set into effect: window size, buttons, scroll bar, slots.
void ApplyLayout();
