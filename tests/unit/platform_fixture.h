#pragma once
// A temporary tree for the tests of the platform layer: $MURALO_WINDIR, $HOME and
// $MURALO_SAMPLES point into it, and the environment, the current directory and the umask are
// given back afterwards, so that no test touches the real home or leaks into the next.

#include "saved_environment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platformtest {

class PlatformFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/muralo-platform-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        // The real path, so that paths built here compare with what getcwd reports.
        root = std::filesystem::canonical(pattern);
        savedEnvironment.emplace();
        savedDirectory = std::filesystem::current_path();
        savedUmask = umask(022);
        makeDir("home");
        setEnv("HOME", path("home"));
        setEnv("MURALO_WINDIR", path("windir"));
        setEnv("MURALO_SAMPLES", path("no-samples"));
        unsetenv("XDG_DATA_HOME");
    }

    void TearDown() override
    {
        std::filesystem::current_path(savedDirectory);
        umask(savedUmask);
        savedEnvironment.reset();
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }

    std::string path(const std::string& relative) const { return root + "/" + relative; }

    static void setEnv(const char* name, const std::string& value)
    {
        setenv(name, value.c_str(), 1);
    }

    void makeDir(const std::string& relative) const
    {
        std::filesystem::create_directories(path(relative));
    }

    void writeFile(const std::string& relative, const std::string& content) const
    {
        std::filesystem::create_directories(std::filesystem::path(path(relative)).parent_path());
        std::ofstream(path(relative), std::ios::binary) << content;
    }

    std::string readFile(const std::string& relative) const
    {
        std::ifstream in(path(relative), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    bool exists(const std::string& relative) const
    {
        struct stat st;
        return lstat(path(relative).c_str(), &st) == 0;
    }

    // A drive of the temporary Windows directory: dosdevices/<letter>: -> root/<target>.
    void makeDrive(char letter, const std::string& target) const
    {
        makeDir("windir/dosdevices");
        std::filesystem::create_directory_symlink(
            path(target), path(std::string("windir/dosdevices/") + letter + ":"));
    }

    std::string root;

private:
    std::optional<testsupport::SavedEnvironment> savedEnvironment;
    std::filesystem::path savedDirectory;
    mode_t savedUmask = 022;
};

}  // namespace platformtest
