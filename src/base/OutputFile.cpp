#include "base/OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

namespace sq {

COutputFile::~COutputFile() { Abandon(); }

bool COutputFile::Create(const std::string& path) {
    Abandon();
    path_ = path;
    failed_ = false;
    stage_ = Stage::None;
    error_.clear();
    buf_.clear();
    if (path.empty()) {
        Fail(ENOENT, Stage::Create);
        return false;
    }
    struct stat st;
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        if (S_ISDIR(st.st_mode)) {
            // A directory cannot be replaced by a file.
            Fail(EISDIR, Stage::Replace);
            return false;
        }
        fd_ = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (fd_ < 0) Fail(errno, Stage::Create);
        return fd_ >= 0;
    }
    namespace fs = std::filesystem;
    // A link is written through: the file it points to is replaced, the link stays.
    fs::path target(path);
    std::error_code ec;
    if (fs::is_symlink(target, ec)) {
        fs::path resolved = fs::weakly_canonical(target, ec);
        if (!ec) target = resolved;
    }
    path_ = target.string();
    fs::path dir = target.parent_path();
    if (dir.empty()) dir = ".";
    std::string tmpl = (dir / ("." + target.filename().string() + ".XXXXXX")).string();
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back(0);
    fd_ = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd_ < 0) {
        Fail(errno, Stage::Create);
        return false;
    }
    temp_ = name.data();
    // Keep the permissions of a file being replaced; a new file gets the usual ones.
    if (::stat(path_.c_str(), &st) == 0) {
        ::fchmod(fd_, st.st_mode & 07777);
    } else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd_, 0666 & ~mask);
    }
    buf_.reserve(kBlock + 4096);
    return true;
}

void COutputFile::Fail(int err, Stage stage) {
    if (!failed_) {
        error_ = std::strerror(err);
        stage_ = stage;
    }
    failed_ = true;
}

bool COutputFile::Flush() {
    if (failed_ || fd_ < 0) return false;
    if (!WriteRaw(buf_.data(), buf_.size())) return false;
    buf_.clear();
    return true;
}

bool COutputFile::WriteRaw(const char* p, size_t left) {
    while (left > 0) {
        ssize_t n = ::write(fd_, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            Fail(errno);
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

bool COutputFile::Write(std::string_view text) {
    if (failed_) return false;
    // A large block goes straight to the file rather than through the buffer.
    if (text.size() >= kBlock) return Flush() && WriteRaw(text.data(), text.size());
    buf_.append(text);
    return MaybeFlush();
}

bool COutputFile::Commit() {
    if (fd_ < 0) return false;
    bool ok = Flush();
    if (ok && !temp_.empty() && ::fdatasync(fd_) != 0) {
        Fail(errno);
        ok = false;
    }
    if (::close(fd_) != 0 && ok) {
        Fail(errno);
        ok = false;
    }
    fd_ = -1;
    if (ok && !temp_.empty()) {
        if (std::rename(temp_.c_str(), path_.c_str()) != 0) {
            Fail(errno, Stage::Replace);
            ok = false;
        } else {
            temp_.clear();
        }
    }
    if (!ok) Abandon();
    return ok;
}

void COutputFile::Abandon() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temp_.empty()) {
        ::unlink(temp_.c_str());
        temp_.clear();
    }
    buf_.clear();
}

bool WriteFileAtomically(const std::string& path, std::span<const uint8_t> bytes, std::string& error) {
    COutputFile f;
    bool ok = f.Create(path) &&
              f.Write(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())) && f.Commit();
    if (ok) return true;
    const char* verb = f.FailedAt() == COutputFile::Stage::Create    ? "create"
                       : f.FailedAt() == COutputFile::Stage::Replace ? "save"
                                                                     : "write";
    error = std::string("Unable to ") + verb + " \"" + path + "\": " + f.ErrorText() + ".";
    return false;
}

}  // namespace sq
