#pragma once
#include <optional>
#include <string>

namespace platform {

// The persistent store of named strings. A failed write returns false and leaves the
// previous value in place; callers retry at their next save point.
class KeyValueStore {
public:
    virtual ~KeyValueStore() = default;
    virtual bool Has(const std::string& key) = 0;
    virtual std::optional<std::string> Get(const std::string& key) = 0;
    virtual bool Set(const std::string& key, const std::string& value) = 0;
    virtual bool Delete(const std::string& key) = 0;
    // Makes every committed write durable (focus loss, quit).
    virtual void Checkpoint() = 0;
};

}  // namespace platform
