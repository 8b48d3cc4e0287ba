#pragma once

#include <span>

namespace orvane {

// One column of a list as a grid shows it, declared by the code that computes the list's rows.
struct GridColumn {
    enum class Align { Left, Center, Right };
    // Amount: a number column written "0.00". Figure: a count or quantity with no total of its own (visits,
    // days), a number all the same to whoever copies or exports the list.
    enum class Type { Text, Number, Amount, Figure, Button };

    const char16_t* caption;
    double width; // twips; 0 leaves the width to the fit
    Align align = Align::Left;
    Type type = Type::Text;
    bool visible = true;
};

using GridColumns = std::span<const GridColumn>;

} // namespace orvane
