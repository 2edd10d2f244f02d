#pragma once

#include <ostream>
#include <string>

#include <gtest/gtest.h>

namespace snow::test {

/// The base of a parameterised suite's cases: the name shows in the test's name and wherever a failure prints the
/// case, instead of the case's bytes.
struct NamedCase {
    const char* name;
};

/// Any case with a `name` prints as it. Cases that do not derive from NamedCase (a name that is also a value of the
/// case) reach it with `using snow::test::PrintTo;` in their own namespace.
template <class Case>
requires requires(const Case& c) { *static_cast<std::ostream*>(nullptr) << c.name; }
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
