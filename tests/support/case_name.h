#pragma once

#include <concepts>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

namespace snow::test {

/// The base of a parameterised suite's cases: the name shows in the test's name and wherever a failure prints the
/// case, instead of the case's bytes.
struct NamedCase {
    const char* name;
};

template <class Case>
requires std::derived_from<Case, NamedCase>
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

/// Names each case of a parameterised suite after its `name`.
struct CaseName {
    template <class Param> std::string operator()(const testing::TestParamInfo<Param>& param) const {
        return std::string(param.param.name);
    }
};

} // namespace snow::test
