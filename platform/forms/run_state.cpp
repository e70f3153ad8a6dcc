// The program's run: the main form, the live forms and the end of the program.

#include "platform/forms/application.h"
#include "platform/forms/form.h"
#include "platform/forms/formwindow.h"
#include "platform/forms/run_state.h"

#include <QCoreApplication>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// Read by the handler of the session's signals, so plain flags of the one type that allows it.
volatile std::sig_atomic_t exitSequenceDepth = 0;
volatile std::sig_atomic_t messageBoxesOnScreen = 0;
SessionEnd sessionEnd = SessionEnd::NotYet;
bool reportedAtSessionEnd = false;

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

// The session's end only ever advances: a display lost after a signal stays lost.
void SetSessionEnd(SessionEnd end)
{
    sessionEnd = std::max(sessionEnd, end);
}

SessionEnd CurrentSessionEnd()
{
    return sessionEnd;
}

// Nobody may be there to read a message box at the end of a session: the text goes where the
// session keeps the program's output too.
void ReportAtSessionEnd(std::string_view text)
{
    if (sessionEnd == SessionEnd::NotYet)
        return;
    std::string line = "muralo: ";
    line.append(text).append("\n");
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
    reportedAtSessionEnd = true;
}

bool ReportedAtSessionEnd()
{
    return reportedAtSessionEnd;
}

void EnterExitSequence()
{
    exitSequenceDepth = exitSequenceDepth + 1;
}

void LeaveExitSequence()
{
    exitSequenceDepth = exitSequenceDepth - 1;
}

void SetMessageBoxOnScreen(bool on)
{
    messageBoxesOnScreen = messageBoxesOnScreen + (on ? 1 : -1);
}

bool ExitSequenceMessageOnScreen()
{
    return exitSequenceDepth > 0 && messageBoxesOnScreen > 0;
}

// Forgets the end of an earlier run and the main form, for tests that end the program.
void ResetProgramEndForTesting()
{
    state().ended = false;
    state().mainForm = nullptr;
    sessionEnd = SessionEnd::NotYet;
    reportedAtSessionEnd = false;
}
