#include "scene_registry.h"

#include <cstdio>
#include <memory>
#include <mutex>

#include "shim_log.h"
#include "text_lines.h"

namespace shim {
namespace {

constexpr const char* kRegistryPath = "uiassets/scenes.tsv";

struct SceneRegistry {
    std::once_flag loadOnce;
    std::vector<SceneRecord> records;
};

// Created on first use (thread-safe), released at process exit.
SceneRegistry& registry() {
    static SceneRegistry instance;
    return instance;
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

void loadRegistryFile(std::vector<SceneRecord>& records) {
    // Binary mode: every byte comes as stored (the Windows C runtime's text
    // mode would end the file at a 0x1A byte); the line reader drops the CR
    // of CR LF itself.
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(kRegistryPath, "rb"));
    if (!file) {
        shimLog("scene_registry: uiassets/scenes.tsv not found (cwd must be game dir)");
        return;
    }
    FileLineReader reader(file.get());
    std::string_view line;
    while (reader.next(line)) {
        if (isSceneRow(line)) records.push_back(parseSceneRow(line));
    }
    shimLog("scene_registry: %d scenes registered", static_cast<int>(records.size()));
}

}  // namespace

const SceneRecord* findSceneRecord(const std::vector<SceneRecord>& records, const void* bytes,
                                   std::uint32_t size) {
    const std::uint32_t crc = movieCrc32(bytes, size);
    // File order: with two rows for the same movie the first one wins.
    for (const SceneRecord& record : records) {
        if (record.movieSize == size && record.crc == crc) return &record;
    }
    return nullptr;
}

void ensureSceneRegistry() {
    SceneRegistry& r = registry();
    // Attempted once per process whatever happens: a missing file is not
    // retried, and a failure half-way keeps the rows read so far.
    std::call_once(r.loadOnce, [&r] {
        try {
            loadRegistryFile(r.records);
        } catch (...) {
        }
    });
}

const std::vector<SceneRecord>& sceneRegistryRecords() { return registry().records; }

const SceneRecord* identifyMovie(const void* bytes, std::uint32_t size) {
    return findSceneRecord(registry().records, bytes, size);
}

}  // namespace shim
