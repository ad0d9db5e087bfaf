#pragma once
// The store a device keeps the save in: one SQLite database on the desktop, the page's
// local storage in a browser. Both take a path (the browser's names its keys) and a log.
#ifdef __EMSCRIPTEN__
#include "platform/BrowserStore.h"
namespace platform {
using DeviceStore = BrowserStore;
}
#else
#include "platform/SqliteStore.h"
namespace platform {
using DeviceStore = SqliteStore;
}
#endif
