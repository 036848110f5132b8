#pragma once

#include <QObject>

#include <concepts>
#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

namespace ui {

// The application's exception handler slot: receives every exception that no
// handler caught.
using ExceptionHandler = std::function<void(const std::exception& error)>;

// Empty = the plain error box (the exception's text, an error icon and OK).
void setExceptionHandler(ExceptionHandler handler);

// core::Abort is dropped silently; any other exception goes to the handler.
// Anything that is not a std::exception arrives as one saying so. A handler
// that throws is reported by the plain error box. Never throws.
void handleException(std::exception_ptr error) noexcept;

// Runs f; an exception leaving it goes to handleException. Nothing throws
// through a Qt event or signal.
template <class F> void guard(F&& f) noexcept
{
    try {
        std::forward<F>(f)();
    } catch (...) {
        handleException(std::current_exception());
    }
}

namespace Internal {

// A slot functor that runs its handler through the guard. Callable with the
// leading signal arguments the handler accepts (Qt passes as many as fit).
template <class F> struct Guarded {
    F fn;
    template <class... A>
    requires std::invocable<F&, A...>
    void operator()(A&&... args)
    {
        guard([&] { std::invoke(fn, std::forward<A>(args)...); });
    }
};

} // namespace Internal

// connect(s, sig, context, f) with f run through the guard. The connection
// ends with context.
template <class Sender, class Signal, class F>
QMetaObject::Connection connectGuarded(Sender* s, Signal sig, QObject* context, F&& f)
{
    return QObject::connect(s, sig, context, Internal::Guarded<std::decay_t<F>>{std::forward<F>(f)});
}

// The same for a member function of the receiver: connectGuarded(B_Grava,
// &QToolButton::clicked, this, &TF_Form::B_GravaClick).
template <class Sender, class Signal, class Receiver, class R, class... A>
requires std::derived_from<Receiver, QObject> QMetaObject::Connection
connectGuarded(Sender* s, Signal sig, Receiver* receiver, R (Receiver::*method)(A...))
{
    return QObject::connect(s, sig, receiver,
                            Internal::Guarded<std::function<void(A...)>>{
                                [receiver, method](A... args) { (receiver->*method)(std::forward<A>(args)...); }});
}

} // namespace ui
