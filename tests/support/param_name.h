// Names for parameterised cases. ctest lists every case by name, so a name must be short, readable and the
// same in every build: never the bytes of the parameter.
#pragma once

#include <string>

namespace tessarine::support {

// The fourth argument of INSTANTIATE_TEST_SUITE_P for rows that carry their own `name`.
struct ByName {
    template <class Info> std::string operator()(const Info& testCase) const
    {
        return std::string(testCase.param.name);
    }
};
inline constexpr ByName byName {};

} // namespace tessarine::support
