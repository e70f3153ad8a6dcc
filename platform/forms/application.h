#pragma once
// The program's run: the event loop, its end, and the end of the session.

#include <functional>

class Form;

class Application {
public:
    Application(int& argc, char** argv);
    ~Application();
    // Runs the event loop until the program ends; returns its exit code.
    int run();
};

// The form whose closing ends the program. SIGTERM, SIGHUP and the session manager's quit close
// it as the user's close command does; the loss of the display does too, and the program then
// ends once the exit sequence has run, its messages on standard error instead of on screen.
// Setting a main form starts a new run of the program.
void SetMainForm(Form* form);
Form* MainFormOrNull();

// While one lives, the program is in its exit sequence. Its messages at the end of a session go
// to standard error too, and a second SIGTERM or SIGHUP, or one while the sequence shows a
// message, ends the program at once: what the sequence wrote stays written, and a write it is
// in the middle of leaves the file as it was.
class ExitSequenceScope {
public:
    ExitSequenceScope();
    ~ExitSequenceScope();
    ExitSequenceScope(const ExitSequenceScope&) = delete;
    ExitSequenceScope& operator=(const ExitSequenceScope&) = delete;
};

// Ends the program at once: every window closes and no further notification is handled.
void EndProgram();
bool ProgramEnded();

// Handles the pending window events.
void DoEvents();

// Test seam: forgets an earlier EndProgram and the main form.
void ResetProgramEndForTesting();
