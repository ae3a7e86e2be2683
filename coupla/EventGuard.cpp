#include "EventGuard.h"

#include <exception>

#include <QCoreApplication>

namespace {

// What exec() returns when a failure ended it; main replaces it with the start-up warning's result.
constexpr int kEscapedFailureExitCode = 1;

std::exception_ptr& escapedFailure() {
    static std::exception_ptr failure;
    return failure;
}

}  // namespace

void runGuarded(const std::function<void()>& work) {
    try {
        work();
    } catch (...) {
        if (!escapedFailure()) escapedFailure() = std::current_exception();
        QCoreApplication::exit(kEscapedFailureExitCode);
    }
}

void rethrowEscapedFailure() {
    std::exception_ptr failure;
    std::swap(failure, escapedFailure());
    if (failure) std::rethrow_exception(failure);
}
