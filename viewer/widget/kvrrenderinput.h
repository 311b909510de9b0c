#pragma once

#include <QEvent>
#include <QString>

#include <cstdint>

namespace KVR {

// The cursor an engine cursor kind asks for: a standard shape, a picture of
// ":/Images/kvr_icon/cursor/", or no change.
struct KVRCursorChoice
{
    enum Kind { Unchanged, Shape, Picture };

    static KVRCursorChoice OfShape(Qt::CursorShape shape);
    static KVRCursorChoice OfPicture(const QString& name);

    Kind kind = Unchanged;
    Qt::CursorShape shape = Qt::ArrowCursor;
    QString picture;

    bool operator==(const KVRCursorChoice& other) const
    {
        return kind == other.kind && (kind != Shape || shape == other.shape) &&
               (kind != Picture || picture == other.picture);
    }
};

// How the render widget hands Qt input to the engine's window, and which cursor it shows.
class KVRRenderInput
{
public:
    KVRRenderInput() = delete;

    // 1 with Shift, else 2 with Control, else 4 with Alt, else 0.
    static uint32_t ModifierFlag(Qt::KeyboardModifiers modifiers);
    // The arrows as 37 (left) to 40 (down); every other key as its Qt code.
    static uint32_t EngineKeyCode(int key);
    // A press gives 1, 2 or 3 for the left, right or middle button; a release or double click 0;
    // a move the word of the one button held, 0 with none or several.
    static uint32_t MouseFlagWord(QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held);
    // Tool mode 1 always focuses and tool mode 3 always keeps the arrow; otherwise by kind.
    static KVRCursorChoice ChooseCursor(int kind, int toolMode);
};

} // namespace KVR
