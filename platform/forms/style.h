#pragma once
// The application's style: the platform's own, with option and check indicators small enough
// that a control W x (bytes + 2) wide shows its whole caption.

class QStyle;

QStyle* NewProgramStyle();
