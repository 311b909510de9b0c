// CAD drawing commands from profile samples: the text itself, the dialog's field rules, and
// copying what the user edited.
#include "dialog/kvrgeneratecadcmddialog.h"
#include "widget/kvrcheckbox.h"
#include "widget/kvrenteredlineedit.h"
#include "widget/kvrtextedit.h"

#include <QApplication>
#include <QClipboard>
#include <QValidator>

#include <gtest/gtest.h>

using KVR::KVRCADCmdParameter;
using KVR::KVRGenerateCADCmdDialog;
using KVR::KVRProfileSample;

namespace {

// Sets only the scales and the samples. The "example" case relies on the remaining defaults: both
// axes drawn, and start and offset at 0.
KVRCADCmdParameter Parameter(const QList<KVRProfileSample>& samples)
{
    KVRCADCmdParameter p;
    p.scaleX = 1.0;
    p.scaleY = 1.0;
    p.samples = samples;
    return p;
}

// Of the four numbers in a sample the first gives X and the last gives Y in the text; the two in
// the middle do not appear in it.
const QList<KVRProfileSample> kTwoSamples{{0.0, 116.0, 39.0, 100.0}, {50.0, 116.1, 39.0, 120.0}};

} // namespace

TEST(CADCommandText, GoldenTexts)
{
    struct Case
    {
        const char* name;
        KVRCADCmdParameter parameter;
        // The blocks come as polyline, X axis, Y axis, and each ends with a line holding a single
        // space, the last one too.
        const char* text;
    };
    // 100 - 500 gives -400 and 120 - 500 gives -380. With every Y below zero the Y axis does not
    // follow them down but shrinks to a point at 0.
    KVRCADCmdParameter negative = Parameter(kTwoSamples);
    negative.offsetY = -500.0;
    // A scale of 0 puts every X on the start value: 7 + 50 * 0 is still 7.
    KVRCADCmdParameter flat = Parameter(kTwoSamples);
    flat.scaleX = 0.0;
    flat.startX = 7.0;
    KVRCADCmdParameter noYAxis = Parameter(kTwoSamples);
    noYAxis.drawYAxis = 0.0;
    KVRCADCmdParameter noAxes = Parameter(kTwoSamples);
    noAxes.drawXAxis = false;
    noAxes.drawYAxis = 0.0;
    // The offset is added before scaling and the start after it: (110 - 100) * 10 + 5 is 105 and
    // (120 - 100) * 10 + 5 is 205. X keeps its first distance of 10, while the X axis still begins
    // at 0.
    KVRCADCmdParameter shifted = Parameter({{10.0, 0.0, 0.0, 110.0}, {20.0, 0.0, 0.0, 120.0}});
    shifted.offsetY = -100.0;
    shifted.scaleY = 10.0;
    shifted.startY = 5.0;
    KVRCADCmdParameter decimals = Parameter({{2.5, 0.0, 0.0, -3.0}});
    decimals.drawXAxis = false;
    decimals.drawYAxis = 0.0;
    const Case cases[] = {
        {"example", Parameter(kTwoSamples),
         "pl\n0.00,100.00\n50.00,120.00\n \nline\n0.00,0.00\n50.00,0.00\n \nline\n0.00,0.00\n0.00,120.00\n "},
        {"no samples", Parameter({}), "pl\n \nline\n0.00,0.00\n0.00,0.00\n \nline\n0.00,0.00\n0.00,0.00\n "},
        {"all Y negative", negative,
         "pl\n0.00,-400.00\n50.00,-380.00\n \nline\n0.00,0.00\n50.00,0.00\n \nline\n0.00,0.00\n0.00,0.00\n "},
        {"X scale 0", flat,
         "pl\n7.00,100.00\n7.00,120.00\n \nline\n7.00,0.00\n7.00,0.00\n \nline\n7.00,0.00\n7.00,120.00\n "},
        {"no Y axis", noYAxis, "pl\n0.00,100.00\n50.00,120.00\n \nline\n0.00,0.00\n50.00,0.00\n "},
        {"no axes", noAxes, "pl\n0.00,100.00\n50.00,120.00\n "},
        {"offset and scale", shifted,
         "pl\n10.00,105.00\n20.00,205.00\n \nline\n0.00,5.00\n20.00,5.00\n \nline\n0.00,5.00\n0.00,205.00\n "},
        {"two decimals", decimals, "pl\n2.50,-3.00\n "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(KVR::GenerateCADCmdText(c.parameter).toStdString(), c.text);
    }
}

class CADCommandDialog : public testing::Test
{
protected:
    void SetUp() override
    {
        dialog.SetSamples(kTwoSamples);
        QObject::connect(&dialog, &KVRGenerateCADCmdDialog::SignalRecordUserOperation,
                         [this](QString operation, QString status, QString target) {
                             records << QStringList{operation, status, target};
                         });
    }

    // Start X, start Y, X scale, Y scale, Y offset.
    KVR::KVREnteredLineEdit* Field(int index) { return dialog.findChildren<KVR::KVREnteredLineEdit*>().value(index); }
    KVR::KVRTextEdit* Output() { return dialog.findChild<KVR::KVRTextEdit*>(); }

    // Only a finished number counts. Text that the validator would let the user go on typing, such
    // as "2.", is treated as refused. The copies are needed because validate() takes both
    // arguments by non-const reference.
    static bool Accepts(KVR::KVREnteredLineEdit* edit, const char* text)
    {
        QString input = QString::fromUtf8(text);
        int position = 0;
        return edit->validator()->validate(input, position) == QValidator::Acceptable;
    }

    KVRGenerateCADCmdDialog dialog;
    QList<QStringList> records;
};

TEST_F(CADCommandDialog, FieldsTakeTheirNumbers)
{
    EXPECT_EQ(dialog.windowTitle(), QString("生成CAD绘图命令"));
    EXPECT_EQ(dialog.size(), QSize(560, 546));
    const QStringList defaults{"0", "0", "1", "1", "0"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Field(i)->text(), defaults[i]) << i;
    struct Case
    {
        int field;
        const char* text;
        bool accepted;
    };
    // The signs differ by field: start X takes a plus but no minus, the Y offset a minus but no
    // plus. An exponent is refused in start Y and a negative value in the Y scale.
    const Case cases[] = {
        {0, "-1", false}, {0, "+2.5", true}, {0, "2.", false}, {0, "12", true}, {1, "1e3", false},
        {2, "0.5", true}, {3, "-2", false}, {4, "-100", true}, {4, "+1", false}, {4, "-0.25", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.field) + " " + c.text);
        EXPECT_EQ(Accepts(Field(c.field), c.text), c.accepted);
    }
}

TEST_F(CADCommandDialog, GeneratingUsesTheFieldsAndRecordsTheUse)
{
    // Start X moves the distances 0 and 50 to 2.50 and 52.50. The emptied Y offset counts as 0, so
    // the heights stay 100 and 120.
    Field(0)->setText("+2.5");
    Field(4)->setText("");
    // The second check box is the one for the Y axis; the expected text ends after the X axis
    // block.
    dialog.findChildren<KVR::KVRCheckBox*>().value(1)->setChecked(false);
    dialog.GenerateCommand();
    EXPECT_EQ(Output()->toPlainText(), QString("pl\n2.50,100.00\n52.50,120.00\n \nline\n2.50,0.00\n52.50,0.00\n "));
    EXPECT_EQ(records, (QList<QStringList>{{"0223", "", ""}}));
}

TEST_F(CADCommandDialog, CopyTakesTheEditedText)
{
    dialog.GenerateCommand();
    // The added line exists only in the text box, so a copy that generated the commands afresh
    // would lose it.
    Output()->setPlainText(Output()->toPlainText() + "\nedited");
    dialog.CopyCommandText();
    EXPECT_TRUE(QApplication::clipboard()->text().endsWith("\nedited"));
    EXPECT_EQ(QApplication::clipboard()->text(), Output()->toPlainText());
    // Copying also selects the whole text. Only the lengths are compared, because selectedText()
    // separates paragraphs with U+2029 where toPlainText() has line feeds.
    EXPECT_EQ(Output()->textCursor().selectedText().size(), Output()->toPlainText().size());
}
