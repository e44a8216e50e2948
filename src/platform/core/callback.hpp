#pragma once
// Callables in the engine's public headers, without <functional>, which alone is some 14,000
// lines for every file that sees the engine:
//   FunctionRef<R(A...)>  borrows a callable for the length of one call (a search's filter,
//                         a visit over components); it must not be kept.
//   Callback<R(A...)>     owns a copy of a callable, as std::function does (field codecs,
//                         button actions); copying a Callback copies the callable.
#include <memory>
#include <type_traits>
#include <utility>

namespace chomp {

template <class Signature>
class FunctionRef;

template <class R, class... A>
class FunctionRef<R(A...)> {
public:
    template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, FunctionRef> &&
                                                std::is_invocable_r_v<R, F&, A...>>>
    FunctionRef(F&& f)  // NOLINT: converts from any callable, as std::function does
        : object_(const_cast<void*>(static_cast<const void*>(std::addressof(f)))),
          call_([](void* o, A... a) -> R {
              return (*static_cast<std::remove_reference_t<F>*>(o))(std::forward<A>(a)...);
          }) {}
    R operator()(A... a) const { return call_(object_, std::forward<A>(a)...); }

private:
    void* object_;
    R (*call_)(void*, A...);
};

template <class Signature>
class Callback;

template <class R, class... A>
class Callback<R(A...)> {
public:
    Callback() = default;
    Callback(std::nullptr_t) {}  // NOLINT
    template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, Callback> &&
                                                std::is_invocable_r_v<R, std::decay_t<F>&, A...>>>
    Callback(F&& f)  // NOLINT: converts from any callable, as std::function does
        : held_(std::make_unique<Held<std::decay_t<F>>>(std::forward<F>(f))) {}
    Callback(const Callback& o) : held_(o.held_ ? o.held_->clone() : nullptr) {}
    Callback(Callback&&) noexcept = default;
    Callback& operator=(const Callback& o) {
        if (this != &o) held_ = o.held_ ? o.held_->clone() : nullptr;
        return *this;
    }
    Callback& operator=(Callback&&) noexcept = default;

    explicit operator bool() const { return bool(held_); }
    R operator()(A... a) const { return held_->call(std::forward<A>(a)...); }

private:
    struct Base {
        virtual ~Base() = default;
        virtual R call(A... a) = 0;
        virtual std::unique_ptr<Base> clone() const = 0;
    };
    template <class F>
    struct Held final : Base {
        template <class G>
        explicit Held(G&& g) : f(std::forward<G>(g)) {}
        R call(A... a) override { return f(std::forward<A>(a)...); }
        std::unique_ptr<Base> clone() const override { return std::make_unique<Held>(f); }
        F f;
    };
    std::unique_ptr<Base> held_;
};

}  // namespace chomp
