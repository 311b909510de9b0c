/*
 * Stateless translation from Qt input and cursor requests to the numbers and pictures used with
 * the engine. The functions depend on their arguments alone, so they can be called without a
 * widget or a running engine.
 */
#include "widget/kvrrenderinput.h"

namespace KVR {

KVRCursorChoice KVRCursorChoice::OfShape(Qt::CursorShape shape)
{
    KVRCursorChoice choice;
    choice.kind = Shape;
    choice.shape = shape;
    return choice;
}

KVRCursorChoice KVRCursorChoice::OfPicture(const QString& name)
{
    KVRCursorChoice choice;
    choice.kind = Picture;
    choice.picture = name;
    return choice;
}

namespace {

KVRCursorChoice Shape(Qt::CursorShape shape)
{
    return KVRCursorChoice::OfShape(shape);
}

KVRCursorChoice Picture(const char* name)
{
    return KVRCursorChoice::OfPicture(QString::fromLatin1(name));
}

} // namespace

uint32_t KVRRenderInput::ModifierFlag(Qt::KeyboardModifiers modifiers)
{
    // The tests run in order and the first match wins, so flags are not combined: Ctrl+Shift gives
    // 1, not 3.
    if (modifiers & Qt::ShiftModifier)
        return 1;
    if (modifiers & Qt::ControlModifier)
        return 2;
    if (modifiers & Qt::AltModifier)
        return 4;
    return 0;
}

uint32_t KVRRenderInput::EngineKeyCode(int key)
{
    switch (key) {
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    default: return (uint32_t)key;
    }
}

uint32_t KVRRenderInput::MouseFlagWord(QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held)
{
    Qt::MouseButtons which;
    if (type == QEvent::MouseButtonPress)
        which = button;
    else if (type == QEvent::MouseMove)
        which = held;
    // Equality, not a bit test, so left and right held together match none of the three and give
    // 0. A release leaves the set empty and also ends at 0.
    if (which == Qt::LeftButton)
        return 1;
    if (which == Qt::RightButton)
        return 2;
    if (which == Qt::MiddleButton)
        return 3;
    return 0;
}

KVRCursorChoice KVRRenderInput::ChooseCursor(int kind, int toolMode)
{
    // These two modes are decided before the kind is looked at, so they override even kinds that
    // would leave the cursor unchanged.
    if (toolMode == 1)
        return Picture("focusCursor.png");
    if (toolMode == 3)
        return Shape(Qt::ArrowCursor);
    switch (kind) {
    case 1: return Shape(Qt::ArrowCursor);
    case 2: return Picture("openhand.png");
    case 3: return Shape(Qt::ClosedHandCursor);
    case 4: return Picture("handrollCursor.png");
    case 5: return Shape(Qt::PointingHandCursor);
    case 6:
    case 7:
    case 8: return Picture("focusCursor.png");
    case 9:
    case 10: return Picture("drawCursor.png");
    case 11: return Picture("selectCursor.png");
    case 12: return Shape(Qt::SizeAllCursor);
    case 13: return Picture("rotateCursor.png");
    case 14: return Picture("elevateCursor.png");
    case 15: return Picture("scaleCursor.png");
    // With kind 17, mode 6 shows delnode.png, mode 7 split.png and the other modes that get here
    // move.png.
    case 17: return Picture(toolMode == 6 ? "delnode.png" : toolMode == 7 ? "split.png" : "move.png");
    case 18: return Picture(toolMode == 7 ? "insertsplit.png" : "add.png");
    // Kinds without a case, 16 among them, return the default choice, whose kind is Unchanged.
    default: return KVRCursorChoice();
    }
}

} // namespace KVR
