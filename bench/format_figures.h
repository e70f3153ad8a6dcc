#pragma once
// The figures of the picture formats beyond bitmaps, JPEG and PNG: ./bench.sh --picture-formats
// [rounds [part of a set's label]]. A mode of its own, with its own child mode for the page
// times.

// Runs the figures, or the page child (argv[1] "--format-page-child"); the exit code.
int RunFormatFigures(int argc, char** argv);

// Whether argv[1] asks for this mode or its child.
bool IsFormatFiguresMode(int argc, char** argv);
