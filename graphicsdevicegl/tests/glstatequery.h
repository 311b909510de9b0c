// GL state and pixels read back on the current context; each state value starts at -1 so an
// unset one shows.
#pragma once

#include <epoxy/gl.h>

#include <vector>

inline GLint IntegerOf(GLenum name)
{
    GLint value = -1;
    glGetIntegerv(name, &value);
    return value;
}

inline std::vector<GLint> IntegersOf(GLenum name, int count)
{
    std::vector<GLint> values(count, -1);
    glGetIntegerv(name, values.data());
    return values;
}

inline std::vector<GLfloat> FloatsOf(GLenum name, int count)
{
    std::vector<GLfloat> values(count, -1.0f);
    glGetFloatv(name, values.data());
    return values;
}

inline std::vector<GLdouble> DoublesOf(GLenum name, int count)
{
    std::vector<GLdouble> values(count, -1.0);
    glGetDoublev(name, values.data());
    return values;
}

// Of the texture bound to GL_TEXTURE_2D.
inline GLint TexParameter(GLenum name)
{
    GLint value = -1;
    glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
    return value;
}

inline std::vector<GLfloat> LightVector(GLenum light, GLenum name)
{
    std::vector<GLfloat> values(4, -1.0f);
    glGetLightfv(light, name, values.data());
    return values;
}

// RGBA bytes of a block of the read buffer, rows from the bottom up.
inline std::vector<unsigned char> RgbaPixels(int x, int y, int width, int height)
{
    std::vector<unsigned char> rgba(size_t(width) * size_t(height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
}

// Of an attachment point of the bound frame buffer.
inline GLint AttachmentParameter(GLenum point, GLenum name)
{
    GLint value = -1;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, point, name, &value);
    return value;
}

inline GLint AttachedName(GLenum point)
{
    return AttachmentParameter(point, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME);
}

inline GLint AttachedType(GLenum point)
{
    return AttachmentParameter(point, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE);
}

inline GLint AttribOf(GLuint index, GLenum name)
{
    GLint value = -1;
    glGetVertexAttribiv(index, name, &value);
    return value;
}
