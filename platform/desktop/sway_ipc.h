#pragma once
// sway's IPC protocol (the i3 one), spoken over its Unix socket: enough to run a command.

#include <string>

enum class SwayAnswer {
    Success,   // sway ran every command of the text
    Refused,   // sway answered, and some command failed or did not parse
    NoAnswer,  // no socket, no sway behind it, or a reply that is not sway's
};

// Sends the text as one RUN_COMMAND message to the socket and reads sway's reply.
SwayAnswer RunSwayCommand(const std::string& socketPath, const std::string& command);
