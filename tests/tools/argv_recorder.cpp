// Stands in for the desktop's opener in tests: records its process id, nice value and arguments
// (each followed by a NUL byte) in the file named by QUAVIO_ARGV_OUT, written whole by a rename.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

int main(int argc, char** argv) {
    const char* out = std::getenv("QUAVIO_ARGV_OUT");
    if (!out)
        return 2;
    if (const char* delay = std::getenv("QUAVIO_ARGV_DELAY_MS"))
        std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(delay)));
    std::string text =
        std::to_string(getpid()) + "\n" + std::to_string(getpriority(PRIO_PROCESS, 0)) + "\n";
    for (int i = 0; i < argc; ++i) {
        text += argv[i];
        text += '\0';
    }
    std::string temp = std::string(out) + ".part";
    FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f)
        return 3;
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    return std::rename(temp.c_str(), out) == 0 ? 0 : 4;
}
