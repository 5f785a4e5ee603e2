#include "scene_registry.h"

#include <cstdio>
#include <memory>
#include <mutex>

#include "number_text.h"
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
    // Text mode: on Windows the C runtime turns CR LF into LF; elsewhere the
    // line reader drops the CR itself.
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(kRegistryPath, "r"));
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

bool isSceneRow(std::string_view line) { return !line.empty() && line[0] != '#'; }

SceneRecord parseSceneRow(std::string_view line) {
    std::string_view fields[7];
    splitTabFields(line, fields, 7);
    SceneRecord record;
    record.name.assign(fields[0].data(), fields[0].size());
    record.movieSize = parseCUnsigned32(fields[1], 10);
    record.crc = parseCUnsigned32(fields[2], 16);
    record.width = parseCInt32(fields[3]);
    record.height = parseCInt32(fields[4]);
    // atof, then narrowed to a float the IEEE way (beyond the float range: infinity).
    record.frameRate = static_cast<float>(parseCDouble(fields[5]));
    record.doc.assign(fields[6].data(), fields[6].size());
    return record;
}

std::vector<SceneRecord> parseSceneRegistry(std::string_view text) {
    std::vector<SceneRecord> records;
    forEachLine(text, [&](std::string_view line) {
        if (isSceneRow(line)) records.push_back(parseSceneRow(line));
    });
    return records;
}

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
