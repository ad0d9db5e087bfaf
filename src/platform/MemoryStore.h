#pragma once
#include <map>
#include <optional>
#include <string>

#include "platform/KeyValueStore.h"

namespace platform {

// A store that lives in memory, for tests. failWrites makes every Set/Delete fail and
// leave the previous value, like a full or read-only disk; failReads makes every Read
// fail, like a locked or unreadable database.
class MemoryStore : public KeyValueStore {
public:
    StoreRead Read(const std::string& key) override;
    bool Set(const std::string& key, const std::string& value) override;
    bool Delete(const std::string& key) override;
    void Checkpoint() override { ++checkpoints; }

    std::map<std::string, std::string> values;
    bool failWrites = false;
    bool failReads = false;
    int failedReads = 0;   // Read calls refused by failReads
    int writes = 0;        // successful Set and Delete calls
    int failedWrites = 0;  // Set and Delete calls refused by failWrites
    int checkpoints = 0;
};

}  // namespace platform
