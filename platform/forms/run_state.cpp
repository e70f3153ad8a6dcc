// The program's run: the main form, the live forms and the end of the program.

#include "platform/forms/application.h"
#include "platform/forms/form.h"
#include "platform/forms/formwindow.h"
#include "platform/forms/run_state.h"

#include <QCoreApplication>

#include <algorithm>
#include <map>
#include <vector>

namespace {

struct RunState {
    Form* mainForm = nullptr;
    bool ended = false;
    bool loopRunning = false;
    std::vector<Form*> forms;
    std::map<EndHandlerId, std::function<void()>> endHandlers;
    EndHandlerId nextHandlerId = 1;
};

// The one run of the program in this process.
RunState& state()
{
    static RunState run;
    return run;
}

}  // namespace

// Keeps track of a form so that the end of the program can close it.
void RegisterForm(Form* form)
{
    state().forms.push_back(form);
}

// Forgets a form that is being destroyed; a destroyed main form ends nothing.
void UnregisterForm(Form* form)
{
    auto& forms = state().forms;
    forms.erase(std::remove(forms.begin(), forms.end(), form), forms.end());
    if (state().mainForm == form)
        state().mainForm = nullptr;
}

// Registers a way out of a nested loop for the end of the program.
EndHandlerId AddEndHandler(std::function<void()> leave)
{
    const EndHandlerId id = state().nextHandlerId++;
    state().endHandlers.emplace(id, std::move(leave));
    return id;
}

// Forgets a way out once its loop has been left.
void RemoveEndHandler(EndHandlerId id)
{
    state().endHandlers.erase(id);
}

// Records whether the application's own loop is running, which the end must leave too.
void SetApplicationLoopRunning(bool on)
{
    state().loopRunning = on;
}

// Makes a form the one whose closing ends the program. A new main form starts a new run, so
// that a process may run the program more than once (the app tests do).
void SetMainForm(Form* form)
{
    state().mainForm = form;
    if (form != nullptr)
        state().ended = false;
}

// The main form, or null before start-up set one.
Form* MainFormOrNull()
{
    return state().mainForm;
}

// Ends the program at once: the forms are hidden without their unload notification, their
// timers stop, and every nested loop and the application's loop are left.
void EndProgram()
{
    RunState& run = state();
    if (run.ended)
        return;
    run.ended = true;
    for (Form* form : std::vector<Form*>(run.forms))
        form->window()->endOfProgram();
    const auto handlers = run.endHandlers;
    for (const auto& [id, leave] : handlers)
        leave();
    if (run.loopRunning)
        QCoreApplication::exit(0);
}

// True once EndProgram has run.
bool ProgramEnded()
{
    return state().ended;
}

// Forgets the end of an earlier run and the main form, for tests that end the program.
void ResetProgramEndForTesting()
{
    state().ended = false;
    state().mainForm = nullptr;
}
