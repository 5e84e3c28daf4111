#pragma once
// Result<T>: what a reader of outside input gives — the value read, or the reason it could not
// be read. Readers never throw for bad input; they fail with the reason instead.

#include <optional>
#include <string>
#include <utility>

namespace Taleweave::Platform {

// The reason of a failed read; converts to a failed Result of any type.
struct Failure {
    std::string reason;
};

inline Failure Fail(std::string reason) { return Failure{std::move(reason)}; }

template <class T>
class [[nodiscard]] Result {
public:
    Result(T value) : value_(std::move(value)) {}
    Result(Failure failure) : error_(std::move(failure.reason)) {}

    bool ok() const { return value_.has_value(); }
    explicit operator bool() const { return ok(); }

    // The value; throws std::bad_optional_access for a failed result (a caller's mistake).
    // The operators do not check.
    T& value() & { return value_.value(); }
    const T& value() const& { return value_.value(); }
    T&& value() && { return std::move(value_.value()); }
    T& operator*() & { return *value_; }
    const T& operator*() const& { return *value_; }
    T&& operator*() && { return std::move(*value_); }
    T* operator->() { return &*value_; }
    const T* operator->() const { return &*value_; }

    // Why the read failed; empty for a result that is ok() (and for the few failures that have
    // no reason to give, which their reader names).
    const std::string& error() const { return error_; }

    // The value as an optional, for callers that only ask whether there is one.
    std::optional<T> Take() && { return std::move(value_); }

private:
    std::optional<T> value_;
    std::string error_;
};

// A read that gives nothing but whether it worked.
template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Failure failure) : failed_(true), error_(std::move(failure.reason)) {}

    bool ok() const { return !failed_; }
    explicit operator bool() const { return ok(); }
    const std::string& error() const { return error_; }

private:
    bool failed_ = false;
    std::string error_;
};

}  // namespace Taleweave::Platform
