// Window-system handles as the engine interfaces pass them on this platform.
#pragma once

#include <cstdint>

// An X11 window id (QWidget::winId()); 0 means none.
typedef uint64_t HWND;
// An opaque drawable record owned by the OpenGL device.
struct EKDrawableRecord;
typedef EKDrawableRecord* HDC;
// An opaque GLX context.
struct EKGlxContextRecord;
typedef EKGlxContextRecord* HGLRC;
// An opaque module handle.
typedef void* HINSTANCE;
