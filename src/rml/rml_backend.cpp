#include "rml_backend.h"

#include <atomic>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "document_sync.h"
#include "player_record.h"
#include "rml_document.h"
#include "rml_engine.h"
#include "shim_log.h"

namespace shim {

namespace {

// What the document shows of the player's tree, and the edits of a draw
// (kept, so a draw with changes reuses their room).
struct FollowedDocument {
    DocumentSync sync;
    std::vector<RmlEdit> edits;
};

struct ContextEntry {
    void* context = nullptr;   // the player's RmlUi context, owned by RmlUi
    void* document = nullptr;  // its document, owned by the context; null when loading failed
    std::shared_ptr<FollowedDocument> followed;
};

// The bring-up: not yet tried, under way on some thread, or settled.
enum BringUp : int { kNotAttempted = 0, kUnderWay = 1, kSettled = 2 };

// The backend's process-wide state. Players are created and destroyed from
// any thread, so the bring-up is settled once through an atomic and the
// registry has a mutex of its own, held only for map operations: never
// while RmlUi runs, since RmlUi calls back into the library and the game.
// Never destroyed: RmlUi is never shut down, and the contexts it still holds
// stay valid to the end.
struct RmlBackend {
    std::atomic<int> bringUp{kNotAttempted};
    std::atomic<bool> enabled{false};
    std::atomic<double> elapsedSeconds{0.0};
    std::atomic<RmlEngine*> engine{nullptr};
    std::atomic<bool> engineOverridden{false};
    std::mutex registryMutex;
    std::unordered_map<const YoxiPlayer*, ContextEntry> registry;
};

RmlBackend& backend() {
    static RmlBackend* instance = new RmlBackend();
    return *instance;
}

RmlEngine* engine() {
    RmlBackend& b = backend();
    return b.engineOverridden.load() ? b.engine.load() : rmluiEngine();
}

bool switchedOn() {
    const char* value = std::getenv("YOXI_SHIM_RML");
    return value != nullptr && value[0] == '1';
}

// A context dimension: the display's, or the stage's when the game has set
// the display's to 0.
std::int32_t contextSize(std::int32_t display, std::int32_t stage) {
    return display != 0 ? display : stage;
}

// The bring-up's steps, run once per process by the thread that wins the
// bring-up; returns whether the backend is on.
bool runBringUp() {
    if (!switchedOn()) {
        shimLog("rml: disabled (set YOXI_SHIM_RML=1 to enable RmlUi backend)");
        return false;
    }
    RmlEngine* rml = engine();
    if (rml == nullptr) {
        shimLog(
            "rml: RmlUi backend not in this build (YOXI_SHIM_RML=1 ignored, drawing with the "
            "direct renderer)");
        return false;
    }
    if (!rml->initialise()) {
        shimLog("rml: Initialise FAILED");
        return false;
    }
    if (!rml->loadFontFace(kRmlFontPath, kRmlFontFamily))
        shimLog("rml: font load FAILED (%s)", kRmlFontPath);
    shimLog("rml: initialised (RmlUi + FreeType, GDraw backend)");
    return true;
}

}  // namespace

#ifndef YOXI_HAVE_RMLUI
RmlEngine* rmluiEngine() { return nullptr; }
#endif

bool isRmlEnabled() { return backend().enabled; }

bool bringUpRml() {
    RmlBackend& b = backend();
    int state = b.bringUp.load();
    if (state == kNotAttempted && b.bringUp.compare_exchange_strong(state, kUnderWay)) {
        // Settled even when a step throws, so no other thread waits forever.
        struct Settle {
            RmlBackend& owner;
            ~Settle() { owner.bringUp = kSettled; }
        } settle{b};
        b.enabled = runBringUp();
        return b.enabled;
    }
    // Another thread is bringing RmlUi up: its answer is this one's too.
    while (b.bringUp.load() != kSettled) std::this_thread::yield();
    return b.enabled;
}

void setRmlElapsedTime(double seconds) { backend().elapsedSeconds = seconds; }
double rmlElapsedTime() { return backend().elapsedSeconds; }

std::string playerContextName(const YoxiPlayer* player) {
    char digits[24];
    const auto result =
        std::to_chars(digits, digits + sizeof digits, reinterpret_cast<std::uintptr_t>(player));
    return "scene_" + std::string(digits, result.ptr);
}

void buildPlayerDocument(YoxiPlayer* player) {
    if (!bringUpRml() || player == nullptr || !player->root) return;
    releasePlayerContext(player);
    RmlEngine* rml = engine();
    if (rml == nullptr) return;

    const std::int32_t width = contextSize(player->displayWidth, player->stageWidth);
    const std::int32_t height = contextSize(player->displayHeight, player->stageHeight);
    void* context = rml->createContext(playerContextName(player), width, height);
    if (context == nullptr) return;

    auto followed = std::make_shared<FollowedDocument>();
    const std::string text =
        followed->sync.build(player->root, player->stageWidth, player->stageHeight);
    ContextEntry entry;
    entry.context = context;
    entry.document = rml->loadDocument(context, text);
    if (entry.document != nullptr) entry.followed = std::move(followed);
    ContextEntry replaced;
    {
        RmlBackend& b = backend();
        std::lock_guard<std::mutex> lock(b.registryMutex);
        ContextEntry& slot = b.registry[player];
        replaced = slot;
        slot = entry;
    }
    // Only when the same player was built twice at once: the loser's context goes.
    if (replaced.context != nullptr) rml->removeContext(replaced.context);
    shimLog("rml: built document for %s (%zu bytes rml)", player->sceneName.c_str(), text.size());
}

void renderPlayerContext(YoxiPlayer* player) {
    if (player == nullptr) return;
    ContextEntry entry;
    {
        RmlBackend& b = backend();
        std::lock_guard<std::mutex> lock(b.registryMutex);
        const auto it = b.registry.find(player);
        if (it != b.registry.end()) entry = it->second;
    }
    if (entry.context == nullptr) return;
    RmlEngine* rml = engine();
    if (rml == nullptr) return;
    // What changed in the tree since the last draw reaches the document.
    if (entry.followed && entry.document != nullptr) {
        FollowedDocument& followed = *entry.followed;
        followed.edits.clear();
        followed.sync.sync(player->root, followed.edits);
        if (!followed.edits.empty()) rml->applyEdits(entry.document, followed.edits);
    }
    void* context = entry.context;
    // A display dimension of 0 falls back to the stage's, as when the
    // context was made: RmlUi cannot lay out a document in an empty context.
    rml->renderContext(context, contextSize(player->displayWidth, player->stageWidth),
                       contextSize(player->displayHeight, player->stageHeight));
}

void releasePlayerContext(YoxiPlayer* player) {
    void* context = nullptr;
    {
        RmlBackend& b = backend();
        std::lock_guard<std::mutex> lock(b.registryMutex);
        const auto it = b.registry.find(player);
        if (it == b.registry.end()) return;
        context = it->second.context;
        b.registry.erase(it);
    }
    RmlEngine* rml = engine();
    if (context != nullptr && rml != nullptr) rml->removeContext(context);
}

void logRmlMessage(int type, const std::string& message) {
    // RmlUi's levels: 0 always, 1 error, 2 assert, 3 warning, 4 info, 5 debug.
    if (type >= 0 && type <= 3) shimLog("rml: %s", message.c_str());
}

void resetRmlBackendForTesting(RmlEngine* engine) {
    RmlBackend& b = backend();
    b.bringUp = kNotAttempted;
    b.enabled = false;
    b.elapsedSeconds = 0.0;
    {
        std::lock_guard<std::mutex> lock(b.registryMutex);
        b.registry.clear();
    }
    b.engine = engine;
    b.engineOverridden = engine != nullptr;
}

std::size_t rmlContextCountForTesting() {
    RmlBackend& b = backend();
    std::lock_guard<std::mutex> lock(b.registryMutex);
    return b.registry.size();
}

}  // namespace shim
