#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace snow::test {

/// Sets (or, given no value, removes) an environment variable for the guard's lifetime, then puts back what was.
class EnvGuard {
public:
    EnvGuard(const char* name, const char* value) : m_name(name) {
        if (const char* was = std::getenv(name)) {
            m_was = was;
        }
        if (value) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~EnvGuard() {
        if (m_was) {
            ::setenv(m_name.c_str(), m_was->c_str(), 1);
        } else {
            ::unsetenv(m_name.c_str());
        }
    }
    EnvGuard(const EnvGuard&) = delete;
    EnvGuard& operator=(const EnvGuard&) = delete;

private:
    std::string m_name;
    std::optional<std::string> m_was;
};

} // namespace snow::test
