#include "io/LineReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace sq {

size_t CMemorySource::Read(char* buf, size_t n) {
    size_t k = n < bytes_.size() ? n : bytes_.size();
    std::memcpy(buf, bytes_.data(), k);
    bytes_.remove_prefix(k);
    return k;
}

CFileSource::CFileSource(const std::string& path) {
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) return;
    struct stat st;
    if (::fstat(fd_, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd_);
        fd_ = -1;
    }
}

CFileSource::~CFileSource() {
    if (fd_ >= 0) ::close(fd_);
}

size_t CFileSource::Read(char* buf, size_t n) {
    if (fd_ < 0) return 0;
    for (;;) {
        ssize_t r = ::read(fd_, buf, n);
        if (r < 0 && errno == EINTR) continue;
        return r > 0 ? static_cast<size_t>(r) : 0;
    }
}

CLineReader::CLineReader(CByteSource& source, size_t blockSize)
    : source_(source), buf_(blockSize < 2 ? 2 : blockSize) {}

bool CLineReader::Next(CLinePiece& piece) {
    for (;;) {
        const char* base = buf_.data();
        const void* nl = pos_ < len_ ? std::memchr(base + pos_, '\n', len_ - pos_) : nullptr;
        if (nl) {
            size_t q = static_cast<size_t>(static_cast<const char*>(nl) - base);
            size_t e = q;
            if (e > pos_ && base[e - 1] == '\r') --e;
            piece = {std::string_view(base + pos_, e - pos_), atLineStart_, true};
            atLineStart_ = true;
            pos_ = q + 1;
            return true;
        }
        if (eof_) {
            if (pos_ >= len_) {
                if (atLineStart_) return false;
                // The last line ended with the file, after pieces: close it.
                piece = {std::string_view(), false, true};
                atLineStart_ = true;
                return true;
            }
            size_t e = len_;
            if (base[e - 1] == '\r') --e;
            piece = {std::string_view(base + pos_, e - pos_), atLineStart_, true};
            atLineStart_ = true;
            pos_ = len_;
            return true;
        }
        if (pos_ > 0) {
            std::memmove(buf_.data(), base + pos_, len_ - pos_);
            len_ -= pos_;
            pos_ = 0;
        }
        if (len_ < buf_.size()) {
            size_t got = source_.Read(buf_.data() + len_, buf_.size() - len_);
            if (got == 0) eof_ = true;
            len_ += got;
            continue;
        }
        // A full block without a line feed: hand it on as a piece, keeping a final
        // carriage return for the next piece (it may precede the line feed).
        size_t e = len_;
        if (buf_[e - 1] == '\r') --e;
        piece = {std::string_view(buf_.data(), e), atLineStart_, false};
        atLineStart_ = false;
        pos_ = e;
        return true;
    }
}

CTokenSplitter::CTokenSplitter(std::string_view separators, size_t maxToken) : maxToken_(maxToken) {
    for (char c : separators) sep_[static_cast<unsigned char>(c)] = true;
}

}  // namespace sq
