#pragma once
// The coroutine library types in std. The browser toolchain's libc++ still keeps them under
// std::experimental; the compiler finds them through these names either way.
#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::coroutine_traits;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace std
#endif
