// Only the browser build has a page to store in.
#ifdef __EMSCRIPTEN__
#include "platform/BrowserStore.h"

#include <emscripten.h>

#include <cstdlib>

namespace platform {

namespace {

// 1 with *out set to a malloc'd copy of the value, 0 when there is none, -1 when storage
// cannot be read.
EM_JS(int, roadside_storage_get, (const char* key, char** out), {
    try {
        var v = window.localStorage.getItem(UTF8ToString(key));
        if (v === null) return 0;
        // lengthBytesUTF8 leaves out the terminating zero that stringToUTF8 writes, hence the
        // extra byte.
        var n = lengthBytesUTF8(v) + 1;
        var p = _malloc(n);
        // Running out of memory counts as a failed read, so a stored value is not mistaken for a
        // missing one.
        if (!p) return -1;
        stringToUTF8(v, p, n);
        // The out address is in bytes while HEAPU32 is indexed in 32-bit words, so address 64 is
        // entry 16.
        HEAPU32[out >> 2] = p;
        return 1;
    } catch (e) {
        return -1;
    }
});

EM_JS(int, roadside_storage_set, (const char* key, const char* value, int length), {
    try {
        window.localStorage.setItem(UTF8ToString(key), UTF8ToString(value, length));
        return 1;
    } catch (e) {
        return 0;
    }
});

EM_JS(int, roadside_storage_remove, (const char* key), {
    try {
        // Removing a key that does not exist does not throw, so it counts as success.
        window.localStorage.removeItem(UTF8ToString(key));
        return 1;
    } catch (e) {
        return 0;
    }
});

}  // namespace

BrowserStore::BrowserStore(std::string path, Log* log) : path_(std::move(path)), log_(log) {}

StoreRead BrowserStore::Read(const std::string& key) {
    char* text = nullptr;
    const int rc = roadside_storage_get((path_ + "/" + key).c_str(), &text);
    // A missing key (rc 0) is still a working read; only -1 counts as a failure.
    Report(kReading, rc >= 0, "read");
    StoreRead r;
    if (rc < 0) {
        r.status = StoreRead::Status::Failed;
    } else if (rc > 0) {
        r.status = StoreRead::Status::Found;
        r.value = text;
        // The copy came from _malloc on the script side and belongs to this method, which frees it
        // once r.value holds the text.
        std::free(text);
    }
    return r;
}

bool BrowserStore::Set(const std::string& key, const std::string& value) {
    const bool ok =
        roadside_storage_set((path_ + "/" + key).c_str(), value.data(), static_cast<int>(value.size())) != 0;
    Report(kWriting, ok, "write");
    return ok;
}

bool BrowserStore::Delete(const std::string& key) {
    const bool ok = roadside_storage_remove((path_ + "/" + key).c_str()) != 0;
    Report(kWriting, ok, "write");
    return ok;
}

// Logs only when a kind changes state: two failures followed by a success give two lines. Set and
// Delete share the writing bit, so a successful delete also ends a run of failed sets.
void BrowserStore::Report(unsigned kind, bool ok, const char* what) {
    if (ok) {
        if ((failing_ & kind) && log_) log_->Write("Store " + path_ + ": " + what + " works again");
        failing_ &= ~kind;
        return;
    }
    if (!(failing_ & kind) && log_) log_->Write("Store " + path_ + ": " + what + " failed (the page's storage refused it)");
    failing_ |= kind;
}

}  // namespace platform
#endif
