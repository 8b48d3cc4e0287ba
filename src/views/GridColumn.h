#pragma once

#include <span>

namespace orvane {

// One column of a list as a grid shows it, declared by the code that computes the list's rows.
struct GridColumn {
    enum class Align { Left, Center, Right };
    enum class Type { Text, Number, Amount, Button }; // Amount: a number column written "0.00"

    const char16_t* caption;
    double width; // twips; 0 leaves the width to the fit
    Align align = Align::Left;
    Type type = Type::Text;
    bool visible = true;
};

using GridColumns = std::span<const GridColumn>;

} // namespace orvane
