#pragma once
// The directories a desktop program started by a test reads its settings from, all the test's
// own: home, the XDG base directories and dconf's profile. What the machine's packages put in
// /etc/xdg, in /usr/share/*/profiles or in GSettings' vendor overrides then changes no result,
// and a program finds in its data directories only what the test put there.

#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include <cstdlib>

namespace testsupport {

class PrivateXdgDirectories {
public:
    // Made under root, which must exist.
    explicit PrivateXdgDirectories(std::filesystem::path root) : root_(std::move(root))
    {
        std::error_code failed;
        for (const char* name : kDirectories)
            std::filesystem::create_directories(root_ / name, failed);
        made_ = !failed && chmod(runtime().c_str(), 0700) == 0;
        // Only the user's own database: no system databases and no locks of the machine's.
        std::ofstream(dconfProfile()) << "user-db:user\n";
        made_ = made_ && std::filesystem::exists(dconfProfile());
    }

    bool made() const { return made_; }

    std::filesystem::path home() const { return root_ / "home"; }
    std::filesystem::path config() const { return root_ / "config"; }
    std::filesystem::path configDirs() const { return root_ / "config-dirs"; }
    std::filesystem::path data() const { return root_ / "data"; }
    std::filesystem::path dataDirs() const { return root_ / "data-dirs"; }
    std::filesystem::path runtime() const { return root_ / "run"; }
    std::filesystem::path dconfProfile() const { return root_ / "dconf-profile"; }

    // GSettings' schemas as the packages define them, compiled into our data directories
    // without the overrides distributions and desktops lay over their defaults.
    bool addSchemas() const
    {
        const std::filesystem::path schemas = dataDirs() / "glib-2.0" / "schemas";
        std::error_code failed;
        std::filesystem::create_directories(schemas, failed);
        for (const auto& entry : std::filesystem::directory_iterator(kMachineSchemas, failed)) {
            const std::string name = entry.path().filename().string();
            if (name.ends_with(".gschema.xml") || name.ends_with(".enums.xml"))
                std::filesystem::create_symlink(entry.path(), schemas / name, failed);
            if (failed)
                return false;
        }
        return !failed && compile(schemas);
    }

    // A directory of the machine's data a program needs to work at all (the MIME database,
    // by which GdkPixbuf knows a picture's format), linked into our data directories.
    bool addMachineData(const std::string& name) const
    {
        std::error_code failed;
        std::filesystem::create_directory_symlink(std::filesystem::path(kMachineData) / name,
                                                  dataDirs() / name, failed);
        return !failed;
    }

    // Everything handed over to the user a program runs as (a compositor refuses root).
    bool handTo(uid_t user, gid_t group) const
    {
        for (const char* name : kDirectories) {
            if (chown((root_ / name).c_str(), user, group) != 0)
                return false;
        }
        return chown(root_.c_str(), user, group) == 0 && chmod(root_.c_str(), 0755) == 0;
    }

    // The variables as a program's environment takes them ("NAME=value").
    std::vector<std::string> environment() const
    {
        std::vector<std::string> variables;
        for (const auto& [name, value] : pairs())
            variables.push_back(name + "=" + value);
        return variables;
    }

    // The same variables set in this process, for what it starts itself; the caller keeps the
    // environment it had and gives it back.
    void setInThisProcess() const
    {
        for (const auto& [name, value] : pairs())
            setenv(name.c_str(), value.c_str(), 1);
    }

private:
    static constexpr const char* kDirectories[] = {"home",      "config", "config-dirs", "data",
                                                   "data-dirs", "cache",  "state",       "run"};
    static constexpr char kMachineData[] = "/usr/share";
    static constexpr char kMachineSchemas[] = "/usr/share/glib-2.0/schemas";

    std::vector<std::pair<std::string, std::string>> pairs() const
    {
        return {{"HOME", home().string()},
                {"XDG_CONFIG_HOME", config().string()},
                {"XDG_CONFIG_DIRS", configDirs().string()},
                {"XDG_DATA_HOME", data().string()},
                {"XDG_DATA_DIRS", dataDirs().string()},
                {"XDG_CACHE_HOME", (root_ / "cache").string()},
                {"XDG_STATE_HOME", (root_ / "state").string()},
                {"XDG_RUNTIME_DIR", runtime().string()},
                {"DCONF_PROFILE", dconfProfile().string()}};
    }

    static bool compile(const std::filesystem::path& schemas)
    {
        const pid_t child = fork();
        if (child == 0) {
            const std::string directory = schemas.string();
            execlp("glib-compile-schemas", "glib-compile-schemas", directory.c_str(), nullptr);
            _exit(127);
        }
        int status = 0;
        return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) &&
            WEXITSTATUS(status) == 0;
    }

    std::filesystem::path root_;
    bool made_ = false;
};

}  // namespace testsupport
