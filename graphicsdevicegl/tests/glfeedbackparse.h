// Splits a GL_3D_COLOR feedback buffer into its points, line segments and polygons.
#pragma once

#include <epoxy/gl.h>

#include <vector>

struct FeedbackVertex
{
    float x;
    float y;
    float z;
    float rgba[4];
};

struct FeedbackShape
{
    // GL_POINT_TOKEN, GL_LINE_TOKEN (a reset counts as a line) or GL_POLYGON_TOKEN; 0 for an
    // unknown token, which ends the parse.
    GLenum token;
    std::vector<FeedbackVertex> vertices;
};

inline std::vector<FeedbackShape> ParseFeedback(const std::vector<GLfloat>& buffer)
{
    // x, y, z and RGBA per vertex.
    const size_t stride = 7;
    std::vector<FeedbackShape> shapes;
    size_t i = 0;
    while (i < buffer.size())
    {
        const auto token = static_cast<GLenum>(buffer[i++]);
        FeedbackShape shape{token, {}};
        size_t count = 0;
        if (token == GL_POINT_TOKEN)
            count = 1;
        else if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN)
        {
            shape.token = GL_LINE_TOKEN;
            count = 2;
        }
        else if (token == GL_POLYGON_TOKEN && i < buffer.size())
            count = static_cast<size_t>(buffer[i++]);
        else
        {
            shapes.push_back({0, {}});
            break;
        }
        for (size_t k = 0; k < count && i + stride <= buffer.size(); ++k, i += stride)
            shape.vertices.push_back(
                {buffer[i], buffer[i + 1], buffer[i + 2], {buffer[i + 3], buffer[i + 4], buffer[i + 5], buffer[i + 6]}});
        shapes.push_back(shape);
    }
    return shapes;
}
