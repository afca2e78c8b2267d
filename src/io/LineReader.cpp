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
    // Opened without waiting (a FIFO would wait for a writer), then refused unless it
    // is a regular file: a folder, a device such as /dev/zero or a FIFO is no file to
    // import and may never end.
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd_ < 0) return;
    struct stat st;
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd_);
        fd_ = -1;
        return;
    }
    const int flags = ::fcntl(fd_, F_GETFL);
    if (flags >= 0) ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK);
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
        // A carriage return alone ends a line too (files of the classic Mac OS); one
        // right before a line feed belongs to it.
        const size_t scanEnd = nl ? static_cast<size_t>(static_cast<const char*>(nl) - base) : len_;
        const void* cr = pos_ < scanEnd ? std::memchr(base + pos_, '\r', scanEnd - pos_) : nullptr;
        if (cr) {
            const size_t q = static_cast<size_t>(static_cast<const char*>(cr) - base);
            if (q + 1 < len_ || eof_) {
                const bool crlf = q + 1 < len_ && base[q + 1] == '\n';
                piece = {std::string_view(base + pos_, q - pos_), atLineStart_, true};
                atLineStart_ = true;
                pos_ = q + (crlf ? 2 : 1);
                return true;
            }
            // A carriage return at the end of the block: the next block tells whether a
            // line feed follows.
            if (pos_ == 0 && len_ == buf_.size()) {
                piece = {std::string_view(base, q), atLineStart_, false};
                atLineStart_ = false;
                pos_ = q;
                return true;
            }
            nl = nullptr;
        } else if (nl) {
            size_t q = static_cast<size_t>(static_cast<const char*>(nl) - base);
            piece = {std::string_view(base + pos_, q - pos_), atLineStart_, true};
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
