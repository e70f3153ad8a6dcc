#pragma once
// Raising a notification: nothing is handled once the program has ended.

#include "platform/forms/application.h"

#include <utility>

template <typename Handler, typename... Args>
void Raise(const Handler& handler, Args&&... args)
{
    if (handler && !ProgramEnded())
        handler(std::forward<Args>(args)...);
}
