#pragma once

#include <string>

#include <gtest/gtest.h>

namespace snow::test {

/// Names each case of a parameterised suite after the `name` member of its parameter.
struct CaseName {
    template <class Param>
    std::string operator()(const testing::TestParamInfo<Param>& param) const {
        return std::string(param.param.name);
    }
};

} // namespace snow::test
