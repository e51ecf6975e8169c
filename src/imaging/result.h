// The one way the core reports an operation that can fail: a value, or a stable error code with the
// system's or the parser's words as detail.
#pragma once

#include <string>
#include <utility>
#include <variant>

namespace tessarine::imaging {

template <typename Code> struct Failure {
    Code code;
    std::string detail; // for developers and the CLI; users see editor or CLI wording of the code
};

template <typename T, typename Code> class [[nodiscard]] Result {
public:
    Result(T value)
        : m_value(std::move(value))
    {
    }
    Result(Code code, std::string detail = {})
        : m_value(Failure<Code> { code, std::move(detail) })
    {
    }
    Result(Failure<Code> failure)
        : m_value(std::move(failure))
    {
    }

    bool ok() const { return std::holds_alternative<T>(m_value); }
    explicit operator bool() const { return ok(); }
    const T& value() const& { return std::get<T>(m_value); }
    T&& value() && { return std::get<T>(std::move(m_value)); }
    Code error() const { return std::get<Failure<Code>>(m_value).code; }
    const std::string& detail() const { return std::get<Failure<Code>>(m_value).detail; }
    const Failure<Code>& failure() const { return std::get<Failure<Code>>(m_value); }

private:
    std::variant<T, Failure<Code>> m_value;
};

// Success with nothing to hand back.
struct Done { };

template <typename Code> using Status = Result<Done, Code>;

} // namespace tessarine::imaging
