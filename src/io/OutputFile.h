#pragma once
// Writing an export file so that no partial file is ever left behind: the text goes
// to a temporary file beside the target, which replaces the target only when all of
// it has been written. A target that is not a regular file (a device, a pipe) is
// written directly.
#include <string>
#include <string_view>

namespace sq {

class COutputFile {
public:
    COutputFile() = default;
    ~COutputFile();
    COutputFile(const COutputFile&) = delete;
    COutputFile& operator=(const COutputFile&) = delete;

    // False when the file cannot be created.
    bool Create(const std::string& path);
    // Buffered; false once a write has failed (ErrorText() then says why).
    bool Write(std::string_view text);
    std::string& Buffer() { return buf_; }
    // Writes the buffer out when it has grown past the block size.
    bool MaybeFlush() { return buf_.size() < kBlock || Flush(); }
    // Writes the rest, closes and puts the file in place; false on a failure, after
    // which nothing of the new file remains.
    bool Commit();
    // Removes the temporary file.
    void Abandon();
    // The system's description of the failure.
    const std::string& ErrorText() const { return error_; }

private:
    static constexpr size_t kBlock = size_t(1) << 20;
    bool Flush();
    void Fail(int err);
    int fd_ = -1;
    std::string path_, temp_;
    std::string buf_;
    std::string error_;
    bool failed_ = false;
};

}  // namespace sq
