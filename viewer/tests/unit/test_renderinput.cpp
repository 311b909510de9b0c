// How the 3D view turns Qt input into the engine's codes and engine cursor kinds into cursors.
#include "tool/kvrlayertool.h"
#include "widget/kvrrenderinput.h"

#include <gtest/gtest.h>

using namespace KVR;

namespace {

// The flag is a single code and not a bit mask. Shift, Control and Alt held together give 1 and
// not 7, because the first match in the order of the test's name wins. Keypad beside Alt changes
// nothing, and Meta alone counts as no modifier, so 0 covers both no key and a key without a code.
TEST(RenderInput, ModifierFlagPrefersShiftThenControlThenAlt)
{
    struct Case
    {
        Qt::KeyboardModifiers modifiers;
        uint32_t flag;
    };
    const Case cases[] = {
        {Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier, 1},
        {Qt::ShiftModifier | Qt::ControlModifier, 1},
        {Qt::ControlModifier | Qt::AltModifier, 2},
        {Qt::AltModifier, 4},
        {Qt::AltModifier | Qt::KeypadModifier, 4},
        {Qt::MetaModifier, 0},
        {Qt::NoModifier, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.modifiers));
        EXPECT_EQ(KVRRenderInput::ModifierFlag(c.modifiers), c.flag);
    }
}

// Only the four arrows are translated, counting from 37 in the order left, up, right, down.
// Letters and Delete come back as the Qt key value that went in, so a caller gets a mix of two
// numberings in one integer.
TEST(RenderInput, ArrowsBecomeTheirEngineCodesAndOtherKeysStay)
{
    const std::pair<int, uint32_t> cases[] = {
        {Qt::Key_Left, 37}, {Qt::Key_Up, 38},       {Qt::Key_Right, 39},
        {Qt::Key_Down, 40}, {Qt::Key_A, Qt::Key_A}, {Qt::Key_Delete, Qt::Key_Delete},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        EXPECT_EQ(KVRRenderInput::EngineKeyCode(c.first), c.second);
    }
}

TEST(RenderInput, MouseFlagWordNamesTheOneButtonInvolved)
{
    struct Case
    {
        QEvent::Type type;
        Qt::MouseButton button;
        Qt::MouseButtons held;
        uint32_t word;
    };
    // Which argument counts depends on the event type. A press is named by the button that caused
    // it, whatever else is held. A move has no causing button, so the held set decides, and only
    // if it is exactly one button: Left alone gives 1, Left with Right gives 0. Releases and
    // double clicks give 0 even when a button is named.
    const Case cases[] = {
        {QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, 1},
        {QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, 2},
        {QEvent::MouseButtonPress, Qt::MiddleButton, Qt::MiddleButton, 3},
        // A second button pressed while the first is held still names the pressed one.
        {QEvent::MouseButtonPress, Qt::RightButton, Qt::LeftButton | Qt::RightButton, 2},
        {QEvent::MouseButtonPress, Qt::BackButton, Qt::BackButton, 0},
        {QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, 0},
        {QEvent::MouseButtonRelease, Qt::RightButton, Qt::LeftButton, 0},
        {QEvent::MouseButtonRelease, Qt::MiddleButton, Qt::NoButton, 0},
        {QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton, 0},
        {QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, 1},
        {QEvent::MouseMove, Qt::NoButton, Qt::RightButton, 2},
        {QEvent::MouseMove, Qt::NoButton, Qt::MiddleButton, 3},
        {QEvent::MouseMove, Qt::NoButton, Qt::LeftButton | Qt::RightButton, 0},
        {QEvent::MouseMove, Qt::NoButton, Qt::LeftButton | Qt::MiddleButton, 0},
        {QEvent::MouseMove, Qt::NoButton, Qt::NoButton, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.button << " " << int(c.held));
        EXPECT_EQ(KVRRenderInput::MouseFlagWord(c.type, c.button, c.held), c.word);
    }
}

KVRCursorChoice Shape(Qt::CursorShape shape)
{
    return KVRCursorChoice::OfShape(shape);
}

KVRCursorChoice Picture(const char* name)
{
    return KVRCursorChoice::OfPicture(name);
}

std::ostream& operator<<(std::ostream& out, const KVRCursorChoice& choice)
{
    // The kind decides which field is printed. A default-constructed choice falls through to the
    // last branch and prints neither field.
    switch (choice.kind) {
    case KVRCursorChoice::Shape: return out << "shape " << int(choice.shape);
    case KVRCursorChoice::Picture: return out << "picture " << choice.picture.toStdString();
    default: return out << "unchanged";
    }
}

TEST(RenderInput, CursorKindsWithoutAToolMode)
{
    // With tool mode 0 the kind alone decides. Kinds 6 to 8 share one picture, as do 9 and 10.
    // Kind 16 and the numbers just outside the table, 0, 19 and -1, give a default-constructed
    // choice, which means the cursor is left as it is.
    const std::pair<int, KVRCursorChoice> cases[] = {
        {1, Shape(Qt::ArrowCursor)},
        {2, Picture("openhand.png")},
        {3, Shape(Qt::ClosedHandCursor)},
        {4, Picture("handrollCursor.png")},
        {5, Shape(Qt::PointingHandCursor)},
        {6, Picture("focusCursor.png")},
        {7, Picture("focusCursor.png")},
        {8, Picture("focusCursor.png")},
        {9, Picture("drawCursor.png")},
        {10, Picture("drawCursor.png")},
        {11, Picture("selectCursor.png")},
        {12, Shape(Qt::SizeAllCursor)},
        {13, Picture("rotateCursor.png")},
        {14, Picture("elevateCursor.png")},
        {15, Picture("scaleCursor.png")},
        {16, KVRCursorChoice()},
        {17, Picture("move.png")},
        {18, Picture("add.png")},
        {0, KVRCursorChoice()},
        {19, KVRCursorChoice()},
        {-1, KVRCursorChoice()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        EXPECT_EQ(KVRRenderInput::ChooseCursor(c.first, 0), c.second);
    }
}

TEST(RenderInput, ToolModesOverrideTheCursorKind)
{
    // Modes 1 and 3 ignore the kind altogether. The range includes 0, 16 and 19, which give no
    // cursor of their own in mode 0, to show that the mode is looked at before the kind.
    for (int kind = 0; kind <= 19; ++kind) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(KVRRenderInput::ChooseCursor(kind, 1), Picture("focusCursor.png"));
        EXPECT_EQ(KVRRenderInput::ChooseCursor(kind, 3), Shape(Qt::ArrowCursor));
    }
    struct Case
    {
        int kind, toolMode;
        KVRCursorChoice choice;
    };
    // Modes 6 and 7 replace only certain pictures of kinds 17 and 18. Kind 17 becomes delnode.png
    // in mode 6 and split.png in mode 7, while kind 18 changes in mode 7 alone and keeps add.png
    // in mode 6. The open and closed hand stay as they are, and kind 16 still yields no cursor.
    const Case cases[] = {
        {17, 6, Picture("delnode.png")},   {17, 7, Picture("split.png")},  {17, 2, Picture("move.png")},
        {18, 7, Picture("insertsplit.png")}, {18, 6, Picture("add.png")},  {16, 6, KVRCursorChoice()},
        {2, 6, Picture("openhand.png")},   {3, 7, Shape(Qt::ClosedHandCursor)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " in tool mode " << c.toolMode);
        EXPECT_EQ(KVRRenderInput::ChooseCursor(c.kind, c.toolMode), c.choice);
    }
}

TEST(RenderInput, DroppedFilesAreSortedByTheirLayerType)
{
    // The suffix is passed with its dot, and upper and lower case give the same type. The result 0
    // is ambiguous: .TIF gets it, but so do an unknown suffix and an empty one, so a caller cannot
    // tell an unsupported file by this value.
    const std::pair<const char*, int> cases[] = {
        {".TIF", 0}, {".kml", 2}, {".KML", 2}, {".asc", 3}, {".OBJ", 29}, {".obj", 29},
        {".gcm", 29}, {".3ds", 29}, {".xyz", 0}, {"", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        EXPECT_EQ(KVRLayerTool::GetLayerTypeBySuffix(QString::fromLatin1(c.first)), c.second);
    }
}

} // namespace
