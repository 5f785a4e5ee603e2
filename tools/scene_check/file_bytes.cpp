/*
 * Reads into a temporary first, so a failed read leaves the caller's bytes unchanged.
 */
#include "file_bytes.h"

#include "scene_data_document.h"

namespace authoring {

bool readFileBytes(const std::string& path, std::string& bytes) {
    std::string read;
    if (!shim::readDataFile(path, read)) return false;
    bytes += read;
    return true;
}

}  // namespace authoring
