#pragma once

// C++20 coroutines: <coroutine> where the library has it, else the experimental header libc++
// shipped before it (the same types, one namespace deeper). Use port::coroutine_handle and the
// rest through this header.
#if __has_include(<coroutine>)
#include <coroutine>
namespace port {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
}  // namespace port
#else
#include <experimental/coroutine>
namespace port {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace port
#endif
