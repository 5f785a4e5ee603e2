#include <windows.h>

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "frame_directory.h"

namespace shim {

namespace {

std::uint64_t fileTimeValue(const FILETIME& time) {
    return static_cast<std::uint64_t>(time.dwHighDateTime) << 32 | time.dwLowDateTime;
}

constexpr std::uint64_t kFileTimeUnitsPerSecond = 10000000;  // 100 ns units

// Owns one handle; `Close` is the call that gives it back.
template <BOOL(WINAPI* Close)(HANDLE)>
class OwnedHandle {
public:
    OwnedHandle() = default;
    explicit OwnedHandle(HANDLE handle) : handle_(handle) {}
    OwnedHandle(const OwnedHandle&) = delete;
    OwnedHandle& operator=(const OwnedHandle&) = delete;
    ~OwnedHandle() { reset(); }

    HANDLE get() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE; }
    void reset(HANDLE handle = nullptr) {
        if (*this) Close(handle_);
        handle_ = handle;
    }

private:
    HANDLE handle_ = nullptr;
};

// Ends a thread-pool wait, waiting for a callback that is running to return.
BOOL WINAPI unregisterWaitAndWait(HANDLE wait) {
    return UnregisterWaitEx(wait, INVALID_HANDLE_VALUE);
}

using ChangeNotification = OwnedHandle<FindCloseChangeNotification>;
using FileSearch = OwnedHandle<FindClose>;
using RegisteredWait = OwnedHandle<unregisterWaitAndWait>;

// A reference to the module this code is in (the DLL, or a test program),
// which keeps it mapped while held.
class ModuleReference {
public:
    ModuleReference() = default;
    ModuleReference(const ModuleReference&) = delete;
    ModuleReference& operator=(const ModuleReference&) = delete;
    ~ModuleReference() { reset(); }

    explicit operator bool() const { return module_ != nullptr; }
    bool take() {
        if (module_ != nullptr) return true;
        return GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                                  reinterpret_cast<LPCWSTR>(&kAnchor), &module_) != FALSE;
    }
    void reset() {
        if (module_ != nullptr) FreeLibrary(module_);
        module_ = nullptr;
    }

private:
    static const char kAnchor;  // an object of this module: its address names the module
    HMODULE module_ = nullptr;
};

const char ModuleReference::kAnchor = 0;

// Watches a frame directory (below): when it is looked at, unless it is
// watched already; when it is listed, anew unless its watch is younger than
// its last listing.
void watchFrameDirectory(const std::string& directory, bool listing);

}  // namespace

// The directory is named in the ANSI code page, as fopen names the frame
// files, so both see the same path after Windows' own path clean-up.
FrameDirectoryLook lookAtFrameDirectory(const std::string& directory) {
    FrameDirectoryLook look;
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(directory.c_str(), GetFileExInfoStandard, &data)) {
        // Missing, or a name fopen cannot open either (too long for the
        // process's paths, or not a valid name): no frame file below it opens.
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
            error == ERROR_FILENAME_EXCED_RANGE || error == ERROR_INVALID_NAME)
            look.kind = FrameDirectoryLook::Kind::Missing;
        return look;
    }
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        look.kind = FrameDirectoryLook::Kind::Missing;
        return look;
    }
    look.kind = FrameDirectoryLook::Kind::Directory;
    look.modified = fileTimeValue(data.ftLastWriteTime);
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    const std::uint64_t nowValue = fileTimeValue(now);
    // A time in the future (a clock set back) is not settled either.
    look.settled =
        nowValue >= look.modified &&
        nowValue - look.modified >= kFrameDirectorySettleSeconds * kFileTimeUnitsPerSecond;
    watchFrameDirectory(directory, false);
    return look;
}

namespace {

// Each frame directory looked at is watched: a change notification on the
// directory itself (names in it added, removed or renamed) and one on its
// parent (the directory itself made, removed or renamed), each waited on by
// the system's thread pool, whose callback counts the change. A draw then
// reads that count, one atomic load, instead of asking the system (under
// Wine every wait, even one that does not block, is a round trip to the wine
// server). One notification on the whole game directory would not do: Wine
// watches a subtree only in its top directory and in folders made after the
// notification, so a frame file added to a frame directory that was there
// when the game started would never be reported.
//
// While any wait is registered the watches hold a reference to the module,
// so a game that unloads the DLL with a player still alive leaves it mapped
// and no callback runs in unmapped code. The watches are ended when the last
// player is destroyed (each wait ended with its callback returned, then its
// handle closed, then the module reference given back), never in DllMain.
class DirectoryWatch {
public:
    explicit DirectoryWatch(std::atomic<std::uint64_t>& changes, std::atomic<bool>& failed)
        : changes_(changes), failed_(failed) {}
    DirectoryWatch(const DirectoryWatch&) = delete;
    DirectoryWatch& operator=(const DirectoryWatch&) = delete;

    bool start(const std::string& path, DWORD filter) {
        notification_.reset(FindFirstChangeNotificationA(path.c_str(), FALSE, filter));
        return notification_ && wait();
    }

    // After the callback ran: waits again (a change made since is waited
    // for too, as the callback armed the notification again first).
    bool waitAgainIfFired() {
        if (!fired_.load(std::memory_order_acquire)) return true;
        wait_.reset();
        fired_.store(false, std::memory_order_relaxed);
        return wait();
    }

    // Whether a listing of the directory came after this watch was made.
    bool listed = false;

private:
    // One callback per wait, run in the pool's wait thread: a notification
    // that cannot be armed again (its directory being removed, say) stays
    // set, and a wait that went on would call back without end.
    bool wait() {
        HANDLE wait = nullptr;
        if (!RegisterWaitForSingleObject(&wait, notification_.get(), fired, this, INFINITE,
                                         WT_EXECUTEONLYONCE | WT_EXECUTEINWAITTHREAD))
            return false;
        wait_.reset(wait);
        return true;
    }

    static VOID CALLBACK fired(PVOID context, BOOLEAN) {
        auto* self = static_cast<DirectoryWatch*>(context);
        // Armed again before the change is counted, so a change made while
        // a draw looks after this count is counted again.
        if (!FindNextChangeNotification(self->notification_.get()))
            self->failed_.store(true, std::memory_order_release);
        self->fired_.store(true, std::memory_order_release);
        self->changes_.fetch_add(1, std::memory_order_release);
    }

    std::atomic<std::uint64_t>& changes_;
    std::atomic<bool>& failed_;
    std::atomic<bool> fired_{false};
    // Declared in this order so that the wait ends before the notification
    // it waits on is closed.
    ChangeNotification notification_;
    RegisteredWait wait_;
};

// More directories than this are not watched: a change is then reported at
// every call, and every remembered directory is looked at each draw.
constexpr std::size_t kMaxWatches = 512;

struct FrameDirectoryWatches {
    // Held by the drawing thread (looks, listings, the per-draw question)
    // and by whichever thread destroys the last player; never while calling
    // the game, and the callbacks take no lock.
    std::mutex lock;
    // By the directory's text as looked at, and the parents by full path.
    std::unordered_map<std::string, std::unique_ptr<DirectoryWatch>> directories;
    std::unordered_map<std::string, std::unique_ptr<DirectoryWatch>> parents;
    ModuleReference module;  // held while any wait is registered
    // Changes counted by the callbacks, over the process's life.
    std::atomic<std::uint64_t> changes{0};
    // A notification could not be armed again.
    std::atomic<bool> failed{false};
    // Some directory could not be watched: every call reports a change.
    bool unwatched = false;
    // The working directory the watches were made in, the first call's mark,
    // and the count the last call saw.
    std::string workingDirectory;
    bool asked = false;
    std::uint64_t seenChanges = 0;
};

FrameDirectoryWatches& watches() {
    static FrameDirectoryWatches* instance = new FrameDirectoryWatches();  // kept to process exit
    return *instance;
}

void endWatchesLocked(FrameDirectoryWatches& w) {
    w.directories.clear();
    w.parents.clear();
    w.module.reset();
    w.unwatched = false;
    w.failed.store(false, std::memory_order_release);
}

// A new watch of `path`, or null (and the watches marked unwatched) when the
// system cannot make it or there are too many.
std::unique_ptr<DirectoryWatch> newWatchLocked(FrameDirectoryWatches& w, const std::string& path,
                                               DWORD filter) {
    if (w.directories.size() + w.parents.size() >= kMaxWatches || !w.module.take()) {
        w.unwatched = true;
        return nullptr;
    }
    auto watch = std::make_unique<DirectoryWatch>(w.changes, w.failed);
    if (!watch->start(path, filter)) {
        w.unwatched = true;
        return nullptr;
    }
    return watch;
}

// The full path of the directory that holds `directory`, empty for none.
std::string parentDirectory(const std::string& directory) {
    char buffer[MAX_PATH + 1];
    const DWORD n = GetFullPathNameA(directory.c_str(), sizeof buffer, buffer, nullptr);
    if (n == 0 || n >= sizeof buffer) return std::string();
    std::string full(buffer, n);
    while (!full.empty() && (full.back() == '\\' || full.back() == '/')) full.pop_back();
    const std::size_t cut = full.find_last_of("\\/");
    if (cut == std::string::npos) return std::string();
    // A drive's root keeps its separator ("C:\").
    return full.substr(0, cut == 2 && full[1] == ':' ? cut + 1 : cut);
}

std::string currentDirectory() {
    char buffer[MAX_PATH + 1];
    const DWORD n = GetCurrentDirectoryA(sizeof buffer, buffer);
    return n > 0 && n < sizeof buffer ? std::string(buffer, n) : std::string();
}

void watchFrameDirectory(const std::string& directory, bool listing) {
    FrameDirectoryWatches& w = watches();
    const std::lock_guard<std::mutex> hold(w.lock);
    auto known = w.directories.find(directory);
    if (known != w.directories.end()) {
        // The first listing after the watch was made is covered by it. A
        // later one follows a change, which may have been the directory
        // made anew (a notification stays with the directory it was made
        // on): its watch is made again before it is listed.
        if (!listing) return;
        if (!known->second->listed) {
            known->second->listed = true;
            return;
        }
        w.directories.erase(known);
    }
    const std::string parent = parentDirectory(directory);
    if (!parent.empty() && w.parents.count(parent) == 0) {
        std::unique_ptr<DirectoryWatch> watch =
            newWatchLocked(w, parent, FILE_NOTIFY_CHANGE_DIR_NAME);
        if (!watch) return;
        w.parents.emplace(parent, std::move(watch));
    }
    std::unique_ptr<DirectoryWatch> watch =
        newWatchLocked(w, directory, FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME);
    if (!watch) return;
    watch->listed = listing;
    w.directories.emplace(directory, std::move(watch));
}

}  // namespace

bool gameFilesMayHaveChanged() {
    FrameDirectoryWatches& w = watches();
    const std::lock_guard<std::mutex> hold(w.lock);
    const std::string here = currentDirectory();
    if (!w.asked || here != w.workingDirectory || w.failed.load(std::memory_order_acquire)) {
        // The first call, the game changed its working directory (every
        // directory's text names another one now), or a notification could
        // not be armed again: the watches start anew from the next looks.
        if (w.asked) endWatchesLocked(w);
        w.failed.store(false, std::memory_order_release);
        w.workingDirectory = here;
        w.asked = true;
        w.seenChanges = w.changes.load(std::memory_order_acquire);
        return true;
    }
    if (w.unwatched) return true;
    const std::uint64_t changes = w.changes.load(std::memory_order_acquire);
    if (changes == w.seenChanges) return false;
    w.seenChanges = changes;
    for (auto* watched : {&w.directories, &w.parents}) {
        for (auto& entry : *watched) {
            if (!entry.second->waitAgainIfFired()) w.unwatched = true;
        }
    }
    return true;
}

std::uint64_t gameFileChangesReported() {
    return watches().changes.load(std::memory_order_acquire);
}

void stopWatchingGameFiles() {
    FrameDirectoryWatches& w = watches();
    const std::lock_guard<std::mutex> hold(w.lock);
    endWatchesLocked(w);
    // The next call reports a change, and the watches start from the looks
    // it causes.
    w.asked = false;
}

bool listFrameDirectory(const std::string& directory, std::vector<std::string>& names) {
    names.clear();
    // Watched before it is listed: a change after this reaches a later draw.
    watchFrameDirectory(directory, true);
    // The same joining as the frame paths: "<directory>/<name>".
    const std::string pattern = directory + "/*";
    WIN32_FIND_DATAA found;
    const FileSearch search(FindFirstFileExA(pattern.c_str(), FindExInfoBasic, &found,
                                             FindExSearchNameMatch, nullptr,
                                             FIND_FIRST_EX_LARGE_FETCH));
    if (!search) return GetLastError() == ERROR_FILE_NOT_FOUND;
    do {
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) continue;
        std::string name = found.cFileName;
        for (char& c : name) {
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        }
        names.push_back(std::move(name));
    } while (FindNextFileA(search.get(), &found));
    return true;
}

}  // namespace shim
