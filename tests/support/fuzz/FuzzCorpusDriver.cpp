// Runs a libFuzzer entry point over seed files without libFuzzer: every regular file named on the command line,
// and every regular file inside each folder named there (in name order), goes through LLVMFuzzerTestOneInput
// once. Exits 0 when at least one input ran and none crashed; a crash ends the program as it would end the
// fuzzer, and names the file on standard error first.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
// Optional in a fuzz target, as in libFuzzer.
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> inputsOf(const fs::path& named) {
    std::vector<fs::path> inputs;
    std::error_code error;
    if (fs::is_directory(named, error)) {
        for (const fs::directory_entry& entry : fs::directory_iterator(named, error)) {
            if (entry.is_regular_file(error)) inputs.push_back(entry.path());
        }
        std::sort(inputs.begin(), inputs.end());
    } else if (fs::is_regular_file(named, error)) {
        inputs.push_back(named);
    }
    return inputs;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<fs::path> inputs;
    for (int i = 1; i < argc; ++i) {
        std::vector<fs::path> found = inputsOf(argv[i]);
        if (found.empty()) {
            std::fprintf(stderr, "no input at %s\n", argv[i]);
            return 1;
        }
        inputs.insert(inputs.end(), found.begin(), found.end());
    }
    if (inputs.empty()) {
        std::fprintf(stderr, "usage: %s <seed file or folder>...\n", argv[0]);
        return 1;
    }
    if (LLVMFuzzerInitialize != nullptr && LLVMFuzzerInitialize(&argc, &argv) != 0) return 1;
    for (const fs::path& input : inputs) {
        std::fprintf(stderr, "running %s\n", input.c_str());
        std::ifstream file(input, std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        std::vector<std::uint8_t> data(bytes.begin(), bytes.end());
        LLVMFuzzerTestOneInput(data.data(), data.size());
    }
    std::fprintf(stderr, "%zu inputs ran\n", inputs.size());
    return 0;
}
