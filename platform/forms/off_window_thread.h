#pragma once
// Work that would keep the window's thread from painting, done on a thread of its own while the
// window's thread waits for it handling everything but input: windows are repainted, while the
// clicks and keys that come meanwhile wait, in their order, until the work has finished, as they
// would behind work done on the window's thread itself.

#include <functional>

// Runs work on a worker and returns once it has finished; an exception it throws is thrown
// here. Called on any other thread than the window's, or before the application exists, it
// runs work right here.
void RunOffWindowThread(const std::function<void()>& work);

// For work run by RunOffWindowThread: runs part on the window's thread (which handles it while
// it waits) and returns once it has run. On the window's thread itself, runs part at once.
void OnWindowThread(const std::function<void()>& part);

// While the window's thread waits for such work, holds action until the wait is over, then
// runs it from the event loop, after the code that waited; true when it was held. For what
// must not run in the middle of what the work belongs to (the end of the session).
bool HoldUntilOffWindowWorkDone(std::function<void()> action);

// Test seam: while on, work handed to RunOffWindowThread waits on its worker before it begins.
// A program started by a test waits MURALO_TEST_OFF_WINDOW_WORK_DELAY_MS milliseconds there.
void HoldOffWindowWorkForTesting(bool on);
