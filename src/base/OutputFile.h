#pragma once
// Writing a file so that no partial file is ever left behind: the bytes go to a
// temporary file beside the target, which replaces the target only when all of it has
// been written. A link is written through (the file it points to is replaced, the link
// stays); a replaced file keeps its permissions; a target that is not a regular file
// (a device, a pipe) is written directly. The document file and every export use it.
#include <cstdint>
#include <span>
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
    // Where the failure happened: creating the file, writing it, or putting it in place.
    enum class Stage { None, Create, Write, Replace };
    Stage FailedAt() const { return stage_; }

private:
    static constexpr size_t kBlock = size_t(1) << 20;
    bool Flush();
    bool WriteRaw(const char* p, size_t n);
    void Fail(int err, Stage stage = Stage::Write);
    void FailText(const std::string& text, Stage stage);
    int tempSlot_ = -1;
    Stage stage_ = Stage::None;
    int fd_ = -1;
    std::string path_, temp_;
    std::string buf_;
    std::string error_;
    bool failed_ = false;
};

// "Unable to create|write|save "PATH": why." for a failed output file.
std::string DescribeOutputFailure(const COutputFile& f, const std::string& path);

// Writes the whole file at once; false with "Unable to create|write|save "PATH": why."
bool WriteFileAtomically(const std::string& path, std::span<const uint8_t> bytes, std::string& error);

}  // namespace sq
