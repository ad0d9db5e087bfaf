#pragma once
// The coroutine library types under their standard names. The browser build's libc++ (13)
// ships them only as <experimental/coroutine>; its clang still finds the traits there.
#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace std
#endif
