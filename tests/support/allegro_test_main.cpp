// The main of every in-process test program: the game's own start-up, in a
// private copy of the run folder, under the headless display and sound device
// that tests/support/headless provides; then scripted keys take over.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "app/startup.h"
#include "tests/support/scripted_keyboard.h"
#include "tests/support/test_support.h"

namespace
{

std::string run_dir;

void copy_run_folder(const std::string &from, const std::filesystem::path &to)
{
    for (const auto &entry : std::filesystem::directory_iterator(from)) {
        if (entry.path().filename() != "quasmoor") {
            std::filesystem::copy(entry.path(), to / entry.path().filename());
        }
    }
}

} // namespace

const std::string &test_run_dir()
{
    return run_dir;
}

int main(int argc, char **argv)
{
    testing::InitGoogleTest(&argc, argv);
    char folder[] = "/tmp/quasmoor-test.XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        std::perror("mkdtemp");
        return 2;
    }
    run_dir = folder;
    copy_run_folder(QUASMOOR_RUN_DIR, run_dir);
    if (chdir(run_dir.c_str()) != 0) {
        std::perror("chdir");
        return 2;
    }
    init_system();
    install_keyboard_hooks(scripted_keypressed, scripted_readkey);
    int result = RUN_ALL_TESTS();
    remove_scripted_keyboard();
    std::error_code ignored;
    std::filesystem::remove_all(run_dir, ignored);
    return result;
}
