#include "base/OutputFile.h"

#include "base/Text.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <vector>

namespace sq {

namespace {

// Temporary files of saves in progress, removed when the process is interrupted
// (SIGINT, SIGTERM, SIGHUP) so that no half-written file stays behind. Fixed slots:
// the signal handler may only touch plain memory and call unlink.
constexpr int kTempSlots = 32;
char g_temps[kTempSlots][4096];
volatile sig_atomic_t g_used[kTempSlots];
std::mutex g_tempsMutex;

extern "C" void RemoveTempsOnSignal(int sig) {
    for (int i = 0; i < kTempSlots; ++i)
        if (g_used[i]) ::unlink(g_temps[i]);
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

void InstallSignalCleanup() {
    static std::once_flag once;
    std::call_once(once, [] {
        for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
            struct sigaction old {};
            if (::sigaction(sig, nullptr, &old) != 0) continue;
            // A handler the program set itself is left alone; so is an ignored signal.
            if (old.sa_handler != SIG_DFL || (old.sa_flags & SA_SIGINFO)) continue;
            struct sigaction sa {};
            sa.sa_handler = RemoveTempsOnSignal;
            sigemptyset(&sa.sa_mask);
            ::sigaction(sig, &sa, nullptr);
        }
    });
}

int RegisterTemp(const std::string& path) {
    if (path.size() >= sizeof g_temps[0]) return -1;
    std::lock_guard<std::mutex> lock(g_tempsMutex);
    for (int i = 0; i < kTempSlots; ++i) {
        if (g_used[i]) continue;
        std::memcpy(g_temps[i], path.c_str(), path.size() + 1);
        g_used[i] = 1;
        return i;
    }
    return -1;
}

void UnregisterTemp(int slot) {
    if (slot < 0) return;
    std::lock_guard<std::mutex> lock(g_tempsMutex);
    g_used[slot] = 0;
}

// The file a path names after following its links, also a link whose target does
// not exist yet (the target is what gets written).
std::filesystem::path FollowLinks(const std::filesystem::path& path) {
    namespace fs = std::filesystem;
    fs::path target = path;
    std::error_code ec;
    for (int hops = 0; hops < 40 && fs::is_symlink(target, ec); ++hops) {
        fs::path link = fs::read_symlink(target, ec);
        if (ec) break;
        target = link.is_absolute() ? link : target.parent_path() / link;
    }
    return target;
}

// Removes temporary files of this target left by processes that no longer run:
// ".NAME.PID.XXXXXX" whose PID is gone.
void RemoveStaleTemps(const std::filesystem::path& dir, const std::string& name) {
    namespace fs = std::filesystem;
    const std::string prefix = "." + name + ".";
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string entry = it->path().filename().string();
        if (entry.size() <= prefix.size() + 8 || entry.compare(0, prefix.size(), prefix) != 0) continue;
        const std::string rest = entry.substr(prefix.size());  // PID.XXXXXX
        const size_t dot = rest.find('.');
        if (dot == std::string::npos || dot == 0 || rest.size() - dot - 1 != 6) continue;
        long pid = 0;
        bool digits = true;
        for (size_t i = 0; i < dot && digits; ++i) {
            digits = rest[i] >= '0' && rest[i] <= '9';
            pid = pid * 10 + (rest[i] - '0');
            if (pid > 1L << 30) digits = false;
        }
        if (!digits || pid <= 0 || pid == ::getpid()) continue;
        if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) {
            std::error_code rm;
            if (it->is_regular_file(rm)) fs::remove(it->path(), rm);
        }
    }
}

}  // namespace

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
    namespace fs = std::filesystem;
    // A link is written through: the file it points to is replaced (or made, for a link
    // whose target does not exist yet), the link stays.
    const fs::path target = FollowLinks(fs::path(path));
    struct stat st;
    if (::stat(target.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            // A directory cannot be replaced by a file.
            Fail(EISDIR, Stage::Replace);
            return false;
        }
        if (S_ISCHR(st.st_mode)) {
            // A device named on purpose (/dev/null, a terminal) is written directly.
            fd_ = ::open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
            if (fd_ < 0) Fail(errno, Stage::Create);
            return fd_ >= 0;
        }
        if (!S_ISREG(st.st_mode)) {
            // A pipe would block until a reader comes; sockets and block devices are no
            // place for a document.
            FailText("it is not a regular file", Stage::Create);
            return false;
        }
        if ((st.st_mode & 0222) == 0) {
            FailText("the file is read-only", Stage::Create);
            return false;
        }
    }
    path_ = target.string();
    fs::path dir = target.parent_path();
    if (dir.empty()) dir = ".";
    RemoveStaleTemps(dir, target.filename().string());
    InstallSignalCleanup();
    std::string tmpl =
        (dir / ("." + target.filename().string() + "." + std::to_string(::getpid()) + ".XXXXXX")).string();
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back(0);
    fd_ = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd_ < 0) {
        Fail(errno, Stage::Create);
        return false;
    }
    temp_ = name.data();
    tempSlot_ = RegisterTemp(temp_);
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

void COutputFile::FailText(const std::string& text, Stage stage) {
    if (!failed_) {
        error_ = text;
        stage_ = stage;
    }
    failed_ = true;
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
            UnregisterTemp(tempSlot_);
            tempSlot_ = -1;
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
    UnregisterTemp(tempSlot_);
    tempSlot_ = -1;
    buf_.clear();
}

bool WriteFileAtomically(const std::string& path, std::span<const uint8_t> bytes, std::string& error) {
    COutputFile f;
    bool ok = f.Create(path) &&
              f.Write(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())) && f.Commit();
    if (ok) return true;
    error = DescribeOutputFailure(f, path);
    return false;
}

std::string DescribeOutputFailure(const COutputFile& f, const std::string& path) {
    const char* verb = f.FailedAt() == COutputFile::Stage::Create    ? "create"
                       : f.FailedAt() == COutputFile::Stage::Replace ? "save"
                                                                     : "write";
    return std::string("Unable to ") + verb + " \"" + ShownInMessage(path) + "\": " + f.ErrorText() + ".";
}

}  // namespace sq
