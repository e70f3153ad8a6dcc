#pragma once
// The whole environment of the process as it was when this was made, given back when it goes:
// what a test added is unset, what it changed or removed is set again. Every fixture of the
// unit and app tests keeps the environment this one way.

#include <cstdlib>
#include <map>
#include <string>
#include <unistd.h>  // environ

namespace testsupport {

class SavedEnvironment {
public:
    SavedEnvironment() : saved_(current()) {}
    ~SavedEnvironment() { restore(); }
    SavedEnvironment(const SavedEnvironment&) = delete;
    SavedEnvironment& operator=(const SavedEnvironment&) = delete;

    void restore() const
    {
        for (const auto& [name, value] : current()) {
            if (saved_.count(name) == 0)
                unsetenv(name.c_str());
        }
        for (const auto& [name, value] : saved_)
            setenv(name.c_str(), value.c_str(), 1);
    }

private:
    static std::map<std::string, std::string> current()
    {
        std::map<std::string, std::string> variables;
        for (char** entry = environ; *entry != nullptr; ++entry) {
            const std::string text = *entry;
            const std::size_t equals = text.find('=');
            if (equals != std::string::npos)
                variables.emplace(text.substr(0, equals), text.substr(equals + 1));
        }
        return variables;
    }

    std::map<std::string, std::string> saved_;
};

}  // namespace testsupport
