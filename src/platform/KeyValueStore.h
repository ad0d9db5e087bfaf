#pragma once
#include <optional>
#include <string>

namespace platform {

// What a read of one key found. A failed read says nothing about what is stored: the
// value may be there, so a caller must never treat it as "no value".
struct StoreRead {
    enum class Status { Found, Absent, Failed };
    Status status = Status::Absent;
    std::string value;  // the stored text when Found

    bool found() const { return status == Status::Found; }
    bool absent() const { return status == Status::Absent; }
    bool failed() const { return status == Status::Failed; }
};

// The persistent store of named strings. A failed write returns false and leaves the
// previous value in place; callers retry at their next save point.
class KeyValueStore {
public:
    virtual ~KeyValueStore() = default;
    virtual StoreRead Read(const std::string& key) = 0;
    virtual bool Set(const std::string& key, const std::string& value) = 0;
    virtual bool Delete(const std::string& key) = 0;
    // Makes every committed write durable (focus loss, quit).
    virtual void Checkpoint() = 0;

    // Shorthands for callers that lose nothing when a read fails (and for tests): a failed
    // read looks like an absent value here.
    std::optional<std::string> Get(const std::string& key) {
        StoreRead r = Read(key);
        if (!r.found()) return std::nullopt;
        return std::move(r.value);
    }
    bool Has(const std::string& key) { return Read(key).found(); }
};

}  // namespace platform
