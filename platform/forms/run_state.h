#pragma once
// What the layer needs to know of the program's run: the live forms, the nested loops that
// must be left when the program ends, and whether the application's loop is running.

#include <functional>
#include <string_view>

class Form;

void RegisterForm(Form* form);
void UnregisterForm(Form* form);

// A way to leave a nested loop (a modal form, a message box) when the program ends.
using EndHandlerId = int;
EndHandlerId AddEndHandler(std::function<void()> leave);
void RemoveEndHandler(EndHandlerId id);

// Set by Application::run while the application's own loop runs.
void SetApplicationLoopRunning(bool on);

// How the end of the session has reached the program: not yet; asked for (a signal, the session
// manager), when the exit sequence's messages also go to standard error; or the display is gone,
// when they go there alone.
enum class SessionEnd { NotYet, Asked, DisplayLost };
void SetSessionEnd(SessionEnd end);
SessionEnd CurrentSessionEnd();

// Writes a message of the program to standard error once the session is ending; whether one
// was, which the program's exit status then tells too.
void ReportAtSessionEnd(std::string_view text);
bool ReportedAtSessionEnd();

// Kept by the exit sequence and by the message boxes on screen.
void EnterExitSequence();
void LeaveExitSequence();
void SetMessageBoxOnScreen(bool on);
// Whether the exit sequence waits on a message box; safe in a signal handler.
bool ExitSequenceMessageOnScreen();
