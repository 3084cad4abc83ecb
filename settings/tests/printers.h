#pragma once

#include "field_checks.h"

#include <ostream>

// Readable failure output for the settings tests.
namespace velmora {

inline void PrintTo(const FieldMessage &m, std::ostream *os) { *os << m.title << ": " << m.text; }

inline void PrintTo(const LiveValue &v, std::ostream *os)
{
    *os << (v.holdsText() ? "text \"" : "number \"") << v.text() << '"';
}

} // namespace velmora
