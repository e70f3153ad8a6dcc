#pragma once
// What the layer needs to know of the program's run: the live forms, the nested loops that
// must be left when the program ends, and whether the application's loop is running.

#include <functional>

class Form;

void RegisterForm(Form* form);
void UnregisterForm(Form* form);

// A way to leave a nested loop (a modal form, a message box) when the program ends.
using EndHandlerId = int;
EndHandlerId AddEndHandler(std::function<void()> leave);
void RemoveEndHandler(EndHandlerId id);

// Set by Application::run while the application's own loop runs.
void SetApplicationLoopRunning(bool on);
