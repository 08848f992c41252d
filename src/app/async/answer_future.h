#pragma once
// Answers that come by callback (the desktop services, the web view, the
// notes store) as QFutures, so that the steps of an operation read as one
// chain of `.then(context, …)` instead of nested callbacks.
//
// answerOf<T>(ask) calls ask(answer) at once and returns a future that
//   - gets the value passed to `answer` and finishes, on the thread that
//     answers (a continuation with a context object on that same thread runs
//     at once, as the callback did);
//   - fails with the exception when `ask` itself throws;
//   - is cancelled when the answer can no longer come (every copy of
//     `answer` was dropped uncalled): a chain then simply ends.
// For T = void, `answer` takes no argument.
#include <QFuture>
#include <QPromise>

#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace kestrova {

template <typename T, typename Ask>
QFuture<T> answerOf(Ask&& ask)
{
    auto promise = std::make_shared<QPromise<T>>();
    QFuture<T> future = promise->future();
    promise->start();
    try {
        if constexpr (std::is_void_v<T>) {
            ask(std::function<void()>([promise]() { promise->finish(); }));
        } else {
            ask(std::function<void(T)>([promise](T value) {
                promise->addResult(std::move(value));
                promise->finish();
            }));
        }
    } catch (...) {
        promise->setException(std::current_exception());
        promise->finish();
    }
    return future;
}

// A future that has already failed with `error`.
template <typename T, typename E>
QFuture<T> failedFuture(E error)
{
    QPromise<T> promise;
    QFuture<T> future = promise.future();
    promise.start();
    promise.setException(std::make_exception_ptr(std::move(error)));
    promise.finish();
    return future;
}

} // namespace kestrova
