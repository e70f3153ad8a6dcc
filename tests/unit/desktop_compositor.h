#pragma once
// A headless wlroots compositor for the desktop backends' tests (wlroots' headless backend,
// pixman renderer where the compositor has one), run as an unprivileged user since these
// compositors refuse root: nobody when the tests run as root. It reads its settings from XDG
// directories of the test's own and has no session bus (it uses none). Its screen is read
// with grim.

#include "desktop_test_support.h"

#include <QImage>
#include <QString>

#include <pwd.h>
#include <sys/stat.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace desktoptest {

struct CompositorUser {
    std::optional<uid_t> uid;
    std::optional<gid_t> gid;
    uid_t owner = 0;
    gid_t group = 0;
};

inline std::optional<CompositorUser> compositorUser()
{
    if (geteuid() != 0)
        return CompositorUser{std::nullopt, std::nullopt, geteuid(), getegid()};
    const passwd* nobody = getpwnam("nobody");
    if (!nobody || nobody->pw_uid == 0)
        return std::nullopt;
    return CompositorUser{nobody->pw_uid, nobody->pw_gid, nobody->pw_uid, nobody->pw_gid};
}

// The compositor's output as its user sees it, through grim and the screencopy protocol,
// written to shot and read back.
inline std::optional<QImage> GrimScreenshot(const std::string& grim, const fs::path& shot,
                                            const fs::path& runtime,
                                            const std::string& waylandDisplay,
                                            const CompositorUser& user)
{
    Launch launch({grim, shot.string()},
                  {"PATH=/usr/bin:/bin", "XDG_RUNTIME_DIR=" + runtime.string(),
                   "WAYLAND_DISPLAY=" + waylandDisplay});
    launch.uid = user.uid;
    launch.gid = user.gid;
    Process process;
    if (!process.start(launch) || process.wait() != 0)
        return std::nullopt;
    QImage image(QString::fromStdString(shot.string()));
    fs::remove(shot);
    return image.isNull() ? std::nullopt : std::optional(image);
}

class HeadlessCompositor {
public:
    // Starts the program with its arguments in the directory; empty on success, else why not.
    std::string start(const fs::path& directory, std::vector<std::string> arguments)
    {
        directory_ = directory;
        user_ = compositorUser();
        if (!user_)
            return "no unprivileged user to run the compositor as (it refuses root)";
        if (chmod(directory.c_str(), 0755) != 0)
            return "cannot open the test's directory to the compositor's user";
        xdg_.emplace(directory / "xdg");
        // swaybg knows a picture's format through the MIME database.
        if (!xdg_->made() || !xdg_->addMachineData("mime") ||
            !xdg_->handTo(user_->owner, user_->group) || chmod(home().c_str(), 0755) != 0)
            return "cannot hand the session's directories to the compositor's user";
        std::vector<std::string> variables = xdg_->environment();
        for (const char* variable : {"PATH=/usr/bin:/bin", "WLR_BACKENDS=headless",
                                     "WLR_LIBINPUT_NO_DEVICES=1", "WLR_RENDERER=pixman"})
            variables.push_back(variable);
        Launch launch(std::move(arguments), variables);
        launch.outputFile = log().string();
        launch.uid = user_->uid;
        launch.gid = user_->gid;
        if (!process_.start(launch))
            return "cannot start " + launch.arguments[0];
        waitFor([&] { return !waylandDisplay().empty() || !process_.running(); }, kHangGuard);
        if (waylandDisplay().empty() || !process_.running())
            return "no Wayland socket; the compositor said:\n" + readFile(log());
        return "";
    }

    void stop() { process_.stop(); }

    // Its home, XDG directories and runtime directory, the test's own; empty before start.
    const std::optional<testsupport::PrivateXdgDirectories>& xdg() const { return xdg_; }
    fs::path runtime() const { return xdg_ ? xdg_->runtime() : fs::path(); }
    fs::path home() const { return xdg_ ? xdg_->home() : fs::path(); }
    fs::path log() const { return directory_ / "compositor.log"; }

    std::string waylandDisplay() const
    {
        std::error_code ignored;
        for (const auto& entry : fs::directory_iterator(runtime(), ignored)) {
            std::string name = entry.path().filename().string();
            if (name.starts_with("wayland-") && !name.ends_with(".lock"))
                return name;
        }
        return "";
    }

    // The whole output as the user sees it.
    std::optional<QImage> screenshot() const
    {
        std::optional<std::string> grim = FindOnPath("grim");
        if (!grim)
            return std::nullopt;
        return GrimScreenshot(*grim, home() / "shot.png", runtime(), waylandDisplay(), *user_);
    }

private:
    fs::path directory_;
    std::optional<testsupport::PrivateXdgDirectories> xdg_;
    std::optional<CompositorUser> user_;
    Process process_;
};

}  // namespace desktoptest
