/*
 * Gives the import and export tests scratch folders that vanish with their object, byte-exact file
 * reads and writes, and a way to feed huge inputs while watching peak memory.
 */
#pragma once
// Helpers of the import/export tests: temporary folders and whole-file reads.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "io/LineReader.h"

namespace sq::test {

class CTempDir {
public:
    CTempDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "sq-io-XXXXXX").string();
        // mkdtemp overwrites the six X characters in place, so it needs the string's own writable
        // buffer.
        char* made = ::mkdtemp(tmpl.data());
        path_ = made ? made : "";
    }
    ~CTempDir() {
        std::error_code ec;
        // The error_code overload reports failure through ec, since a filesystem_error thrown from
        // a destructor would end the test run.
        std::filesystem::remove_all(path_, ec);
    }
    std::string operator/(const std::string& name) const { return (std::filesystem::path(path_) / name).string(); }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// Produces a fixed prefix, then n bytes of one character, without holding them.
class CGeneratedSource : public CByteSource {
public:
    CGeneratedSource(std::string prefix, size_t n, char c) : prefix_(std::move(prefix)), left_(n), c_(c) {}
    // Prefix and filler never share a call: with a 5-byte prefix and n = 3, the calls return 3, 2,
    // then filler; 0 marks the end.
    size_t Read(char* buf, size_t n) override {
        size_t k = 0;
        if (!prefix_.empty()) {
            k = std::min(n, prefix_.size());
            std::memcpy(buf, prefix_.data(), k);
            prefix_.erase(0, k);
            return k;
        }
        k = std::min(n, left_);
        std::memset(buf, c_, k);
        left_ -= k;
        return k;
    }

private:
    std::string prefix_;
    size_t left_;
    char c_;
};

// This is the process's peak, which never falls, so a before/after difference shows only growth
// beyond the earlier peak.
inline long MaxRssKb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

}  // namespace sq::test
