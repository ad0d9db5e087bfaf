#include "platform/MemoryStore.h"

namespace platform {

bool MemoryStore::Has(const std::string& key) { return values.count(key) != 0; }

std::optional<std::string> MemoryStore::Get(const std::string& key) {
    auto it = values.find(key);
    if (it == values.end()) return std::nullopt;
    return it->second;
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
    values.erase(key);
    ++writes;
    return true;
}

}  // namespace platform
