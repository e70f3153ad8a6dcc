#pragma once
// The application's style: the platform's own, with option and check indicators small enough
// that a control W x (bytes + 2) wide shows its whole caption, and a message box's exclamation
// icon drawn at the screen's device pixels.

class QStyle;

QStyle* NewProgramStyle();
