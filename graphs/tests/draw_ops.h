#pragma once

#include "drawing_surface.h"
#include "graph_figure.h"

#include <vector>

namespace velmora::test {

/// The operations of one kind, lines or texts, in order.
inline std::vector<DrawOp> ofKind(const std::vector<DrawOp> &ops, DrawOp::Kind kind)
{
    std::vector<DrawOp> out;
    for (const DrawOp &op : ops)
        if (op.kind == kind)
            out.push_back(op);
    return out;
}

/// The curve segments among drawn operations: lines in a sequence colour.
inline std::vector<DrawOp> segments(const std::vector<DrawOp> &ops)
{
    std::vector<DrawOp> out;
    for (const DrawOp &op : ops)
        if (op.kind == DrawOp::Kind::Line && op.colour != GridColour && op.colour != MinuteTickColour)
            out.push_back(op);
    return out;
}

/// The abscissas of the minute ticks among drawn operations.
inline std::vector<float> tickAbscissas(const std::vector<DrawOp> &ops)
{
    std::vector<float> out;
    for (const DrawOp &op : ops)
        if (op.kind == DrawOp::Kind::Line && op.colour == MinuteTickColour)
            out.push_back(op.x1);
    return out;
}

inline int textCount(const std::vector<DrawOp> &ops, const std::string &text)
{
    int n = 0;
    for (const DrawOp &op : ops)
        n += op.kind == DrawOp::Kind::Text && op.text == text;
    return n;
}

} // namespace velmora::test
