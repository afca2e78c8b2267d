#pragma once
// Reading text files line by line in bounded memory. Lines are delivered as pieces:
// a line that fits the block (the usual case) comes as one piece; a longer line comes
// as several, so that a file of one huge line never has to be held whole.
#include <array>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sq {

class CByteSource {
public:
    virtual ~CByteSource() = default;
    // Up to n bytes into buf; 0 at the end (or on a read error).
    virtual size_t Read(char* buf, size_t n) = 0;
};

class CMemorySource : public CByteSource {
public:
    explicit CMemorySource(std::string_view bytes) : bytes_(bytes) {}
    size_t Read(char* buf, size_t n) override;

private:
    std::string_view bytes_;
};

// A file opened for reading; Ok() is false when it cannot be opened (a folder
// included).
class CFileSource : public CByteSource {
public:
    explicit CFileSource(const std::string& path);
    ~CFileSource() override;
    CFileSource(const CFileSource&) = delete;
    CFileSource& operator=(const CFileSource&) = delete;
    bool Ok() const { return fd_ >= 0; }
    size_t Read(char* buf, size_t n) override;

private:
    int fd_ = -1;
};

struct CLinePiece {
    std::string_view text;  // without the line feed and a carriage return before it
    bool lineStart = false; // the piece begins a line
    bool lineEnd = false;   // the piece ends the line
};

class CLineReader {
public:
    static constexpr size_t kDefaultBlock = size_t(1) << 20;
    explicit CLineReader(CByteSource& source, size_t blockSize = kDefaultBlock);
    // The next piece; false at the end of the input. The text stays valid until the
    // next call.
    bool Next(CLinePiece& piece);

private:
    CByteSource& source_;
    std::vector<char> buf_;
    size_t pos_ = 0, len_ = 0;
    bool eof_ = false;
    bool atLineStart_ = true;
};

// Splits lines, given as pieces, into tokens separated by runs of separator
// characters. A token cut by the end of a piece is completed by the next piece of
// the line. Tokens longer than maxToken keep their first maxToken characters.
class CTokenSplitter {
public:
    explicit CTokenSplitter(std::string_view separators, size_t maxToken = 4096);
    bool IsSeparator(char c) const { return sep_[static_cast<unsigned char>(c)]; }

    template <class F>
    void Feed(std::string_view piece, bool lineEnd, F&& onToken) {
        const char* p = piece.data();
        const char* end = p + piece.size();
        if (carrying_) {
            const char* q = p;
            while (q < end && !IsSeparator(*q)) ++q;
            AppendPending(p, q);
            if (q == end && !lineEnd) return;
            carrying_ = false;
            onToken(std::string_view(pending_));
            p = q;
        }
        for (;;) {
            while (p < end && IsSeparator(*p)) ++p;
            if (p == end) return;
            const char* q = p;
            while (q < end && !IsSeparator(*q)) ++q;
            if (q == end && !lineEnd) {
                pending_.clear();
                AppendPending(p, q);
                carrying_ = true;
                return;
            }
            size_t n = static_cast<size_t>(q - p);
            onToken(std::string_view(p, n < maxToken_ ? n : maxToken_));
            p = q;
        }
    }

private:
    void AppendPending(const char* p, const char* q) {
        size_t room = maxToken_ > pending_.size() ? maxToken_ - pending_.size() : 0;
        size_t n = static_cast<size_t>(q - p);
        pending_.append(p, n < room ? n : room);
    }
    std::array<bool, 256> sep_{};
    size_t maxToken_;
    std::string pending_;
    bool carrying_ = false;
};

}  // namespace sq
