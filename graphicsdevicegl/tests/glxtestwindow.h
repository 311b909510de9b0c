// GlxTestWindow: an X window made by a test on its own connection, as a widget would hand over.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>

// Mapped on creation and destroyed with the object; multisampled asks for a visual that has a
// 4-sample double-buffered config with 24 depth and 8 stencil bits.
class GlxTestWindow
{
public:
    explicit GlxTestWindow(bool multisampled = false, int width = 64, int height = 48);
    ~GlxTestWindow();
    GlxTestWindow(const GlxTestWindow&) = delete;
    GlxTestWindow& operator=(const GlxTestWindow&) = delete;

    uint64_t Id() const { return m_window; }
    static Display* TestDisplay();

private:
    Window m_window = 0;
};
