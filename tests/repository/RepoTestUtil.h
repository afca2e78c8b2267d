/*
 * Gives a test a folder of its own and reads or writes whole files unchanged as bytes. The folder
 * lives as long as its CTempDir, so declare that before anything that keeps a file open in it:
 * locals are destroyed in reverse order.
 */
#pragma once
// Shared helpers of the repository tests: a temporary folder removed at the end.
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include <unistd.h>

namespace sqtest {

class CTempDir {
public:
    CTempDir() {
        static std::atomic<int> counter{0};
        std::random_device rd;
        // The process number separates test programs running side by side, the counter separates
        // folders within one.
        path_ = std::filesystem::temp_directory_path() /
                ("sq-repo-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" +
                 std::to_string(rd()));
        std::filesystem::create_directories(path_);
    }
    ~CTempDir() {
        // With an error code remove_all reports failure without throwing, which a destructor must
        // not do.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    CTempDir(const CTempDir&) = delete;
    CTempDir& operator=(const CTempDir&) = delete;
    std::string File(const std::string& name) const { return (path_ / name).string(); }
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

inline std::string ReadFileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteFileText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

}  // namespace sqtest
