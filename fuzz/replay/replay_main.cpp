// Replays files through a fuzz target without the fuzzer: each file or folder
// named on the command line, the files of a folder in name order, once each.
// Built with the game's normal compiler and run under valgrind, which sees the
// reads and writes inside the library that the fuzzers' sanitizers cannot.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace fs = std::filesystem;

int main(int argc, char **argv)
{
    std::vector<fs::path> files;
    for (int i = 1; i < argc; ++i) {
        const fs::path given = fs::absolute(argv[i]);
        if (!fs::is_directory(given)) {
            files.push_back(given);
            continue;
        }
        std::vector<fs::path> inside;
        for (const auto &entry : fs::directory_iterator(given)) {
            if (entry.is_regular_file()) {
                inside.push_back(entry.path());
            }
        }
        std::sort(inside.begin(), inside.end());
        files.insert(files.end(), inside.begin(), inside.end());
    }
    // The target moves into a private copy of the run folder, removed at the end.
    LLVMFuzzerInitialize(&argc, &argv);
    const fs::path private_folder = fs::current_path();
    for (const fs::path &file : files) {
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "replay: cannot read %s\n", file.c_str());
            return 2;
        }
        const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size());
    }
    std::printf("replay: %zu files\n", files.size());
    std::error_code ignored;
    if (private_folder.filename().string().rfind("quasmoor-fuzz.", 0) == 0) {
        fs::remove_all(private_folder, ignored);
    }
    return 0;
}
