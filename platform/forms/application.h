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

// The form whose closing ends the program. SIGTERM and the session manager's quit close it as
// the user's close command does. Setting a main form starts a new run of the program.
void SetMainForm(Form* form);
Form* MainFormOrNull();

// Ends the program at once: every window closes and no further notification is handled.
void EndProgram();
bool ProgramEnded();

// Handles the pending window events.
void DoEvents();

// Test seam: forgets an earlier EndProgram and the main form.
void ResetProgramEndForTesting();
