#pragma once

#include <stdexcept>
#include <string>

namespace sfxgen {

// A mistake in a recipe file, tied to the line where it was found.
class RecipeError : public std::runtime_error {
public:
    RecipeError(int line, const std::string& message) : std::runtime_error(message), m_line(line) {}

    int Line() const { return m_line; }

private:
    int m_line;
};

} // namespace sfxgen
