/*
 * Serves reads and writes from a map, testing the failure switches first, so a refused call
 * changes nothing but its failure counter.
 */
#include "platform/MemoryStore.h"

namespace platform {

StoreRead MemoryStore::Read(const std::string& key) {
    if (failReads) {
        ++failedReads;
        return {StoreRead::Status::Failed, {}};
    }
    auto it = values.find(key);
    if (it == values.end()) return {StoreRead::Status::Absent, {}};
    return {StoreRead::Status::Found, it->second};
}

bool MemoryStore::Set(const std::string& key, const std::string& value) {
    if (failWrites) {
        ++failedWrites;
        return false;
    }
    values[key] = value;
    ++writes;
    return true;
}

bool MemoryStore::Delete(const std::string& key) {
    if (failWrites) {
        ++failedWrites;
        return false;
    }
    // Erasing an absent key still succeeds and counts as a write.
    values.erase(key);
    ++writes;
    return true;
}

}  // namespace platform
