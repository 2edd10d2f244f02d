/*
 * Makes the standard coroutine names available whichever library is in use. In the fallback a
 * handle is one pointer to the coroutine frame, and the typed handle adds only the step between
 * that frame and its promise, so converting it to the untyped handle loses nothing. Handles own
 * nothing: copies share the frame, and destroy may be called once among them.
 */
#pragma once

// The standard coroutine names. The browser build's C++ library (libc++ 13) has no <coroutine>, only the
// experimental one, and clang looks for the standard names first: there they are defined on clang's own
// coroutine builtins, as far as the game uses them.
#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <cstddef>
#include <memory>

namespace std {

// The compiler finds a coroutine's promise through this, so the return type must have a nested
// promise_type; the parameter types play no part.
template <class Result, class... Args> struct coroutine_traits { using promise_type = typename Result::promise_type; };

template <class Promise = void> struct coroutine_handle;

template <> struct coroutine_handle<void> {
    constexpr coroutine_handle() noexcept = default;
    constexpr coroutine_handle(nullptr_t) noexcept {}
    static coroutine_handle from_address(void* address) noexcept {
        coroutine_handle h;
        h.m_frame = address;
        return h;
    }
    [[nodiscard]] constexpr void* address() const noexcept { return m_frame; }
    constexpr explicit operator bool() const noexcept { return m_frame != nullptr; }
    // Meaningful only while the coroutine is suspended; resume also requires that it is not at its
    // final suspend point.
    [[nodiscard]] bool done() const { return __builtin_coro_done(m_frame); }
    void operator()() const { resume(); }
    void resume() const { __builtin_coro_resume(m_frame); }
    void destroy() const { __builtin_coro_destroy(m_frame); }
    friend constexpr bool operator==(coroutine_handle a, coroutine_handle b) noexcept { return a.m_frame == b.m_frame; }

protected:
    void* m_frame = nullptr;
};

template <class Promise> struct coroutine_handle : coroutine_handle<> {
    constexpr coroutine_handle() noexcept = default;
    constexpr coroutine_handle(nullptr_t) noexcept {}
    static coroutine_handle from_address(void* address) noexcept {
        coroutine_handle h;
        h.m_frame = address;
        return h;
    }
    static coroutine_handle from_promise(Promise& promise) noexcept {
        coroutine_handle h;
        // The last argument picks the direction: true goes from promise to frame, false from frame
        // to promise. The alignment must be the promise's own, as the distance between the two
        // depends on it.
        h.m_frame = __builtin_coro_promise(std::addressof(promise), alignof(Promise), true);
        return h;
    }
    [[nodiscard]] Promise& promise() const {
        return *static_cast<Promise*>(__builtin_coro_promise(m_frame, alignof(Promise), false));
    }
};

struct suspend_never {
    // Being ready means the coroutine runs straight on and await_suspend is not called.
    [[nodiscard]] constexpr bool await_ready() const noexcept { return true; }
    constexpr void await_suspend(coroutine_handle<>) const noexcept {}
    constexpr void await_resume() const noexcept {}
};

struct suspend_always {
    [[nodiscard]] constexpr bool await_ready() const noexcept { return false; }
    constexpr void await_suspend(coroutine_handle<>) const noexcept {}
    constexpr void await_resume() const noexcept {}
};

} // namespace std
#endif
