#pragma once

#include <QObject>
#include <QPointer>

#include <type_traits>
#include <utility>

namespace vq::foundation {

// A callback that reaches its owner only while the owner lives: handed to another object's onX
// closure or to a scheduled task, it does nothing once the owner is gone, so whoever keeps it
// longer than the owner never runs into a dangling one. f is called as f(owner, arguments...).
// Main thread: the owner is deleted where the callback runs.
template <class Owner, class F>
auto weakly(Owner& owner, F f)
{
    static_assert(std::is_base_of_v<QObject, Owner>, "the owner's lifetime is followed through QPointer");
    return [guard = QPointer<Owner>(&owner), f = std::move(f)](auto&&... arguments) {
        if (guard) {
            f(*guard, std::forward<decltype(arguments)>(arguments)...);
        }
    };
}

// The same for a callback that needs two owners, called as f(first, second, arguments...): it
// does nothing once either is gone.
template <class First, class Second, class F>
auto weakly(First& first, Second& second, F f)
{
    static_assert(std::is_base_of_v<QObject, First> && std::is_base_of_v<QObject, Second>,
                  "the owners' lifetimes are followed through QPointer");
    return [a = QPointer<First>(&first), b = QPointer<Second>(&second), f = std::move(f)](auto&&... arguments) {
        if (a && b) {
            f(*a, *b, std::forward<decltype(arguments)>(arguments)...);
        }
    };
}

// The same for a callback that answers: once the owner is gone it answers fallback.
template <class Owner, class R, class F>
auto weaklyOr(Owner& owner, R fallback, F f)
{
    static_assert(std::is_base_of_v<QObject, Owner>, "the owner's lifetime is followed through QPointer");
    return
        [guard = QPointer<Owner>(&owner), fallback = std::move(fallback), f = std::move(f)](auto&&... arguments) -> R {
            if (guard) {
                return f(*guard, std::forward<decltype(arguments)>(arguments)...);
            }
            return fallback;
        };
}

} // namespace vq::foundation
